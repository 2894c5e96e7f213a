// Benchmark of the chat's media preparation in Chromium, printed as "BENCH <name> <value> <unit>":
//   image_prepare_30mb_ms  prepareImageMessageAsset on a 30 MB 6000 × 4000 PNG (re-encoded to a
//                          2560-pixel JPEG), median of 5 runs after one warm-up
//
//   npx tsx tools/bench-im-media.ts
// Serves the interface with its test pages and opens the chat test page, whose `window.imDemo.media`
// holds the media-source functions (the page needs no stand-in for them).
import { bench, CHAT_WORLD_ENV, keepToLoopback, launchChromium, median, servePages } from './bench-support/pages.ts'

async function main(): Promise<void> {
  const pages = await servePages('im-media', CHAT_WORLD_ENV)
  const browser = await launchChromium()
  try {
    const page = await browser.newPage()
    await keepToLoopback(page)
    await page.goto(`${pages.origin}/e2e/pages/im-demo.html`)
    await page.waitForFunction(() => typeof window.imDemo?.media?.prepareImageMessageAsset === 'function')
    const runs = await page.evaluate(async () => {
      const canvas = document.createElement('canvas')
      canvas.width = 6000
      canvas.height = 4000
      const ctx = canvas.getContext('2d')!
      const gradient = ctx.createLinearGradient(0, 0, 6000, 4000)
      gradient.addColorStop(0, '#1e88e5')
      gradient.addColorStop(1, '#f4511e')
      ctx.fillStyle = gradient
      ctx.fillRect(0, 0, 6000, 4000)
      const png = await new Promise<Blob>((done) => canvas.toBlob((b) => done(b!), 'image/png'))
      canvas.width = canvas.height = 0
      const file = new File([png, new Uint8Array(30 * 1024 * 1024 - png.size)], 'bench.png', { type: 'image/png' })
      const times: number[] = []
      for (let i = 0; i < 6; i++) {
        const started = performance.now()
        const asset = await window.imDemo.media.prepareImageMessageAsset({ file })
        times.push(performance.now() - started)
        if (asset.imageWidth !== 2560) throw new Error(`width ${asset.imageWidth}`)
        URL.revokeObjectURL(asset.localImageUrl)
      }
      return times.slice(1)
    })
    bench('image_prepare_30mb_ms', median(runs), 'ms', 0)
  } finally {
    await browser.close()
    await pages.close()
  }
}

main().then(
  () => process.exit(0),
  (error: unknown) => {
    console.error(error)
    process.exit(1)
  },
)
