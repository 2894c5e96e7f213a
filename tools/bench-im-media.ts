// Benchmark of the chat's media preparation in Chromium, printed as "BENCH <name> <value> <unit>":
//   image_prepare_30mb_ms  prepareImageMessageAsset on a 30 MB 6000 × 4000 PNG (re-encoded to a
//                          2560-pixel JPEG), median of 5 runs after one warm-up
//
//   npx tsx tools/bench-im-media.ts
// Builds the interface with its test pages into build/bench-web and opens the chat test page, whose
// `window.imDemo.media` holds the media-source functions (the page needs no stand-in for them).
import { spawnSync } from 'node:child_process'
import { join, resolve } from 'node:path'
import { chromium } from '@playwright/test'
import { preview } from 'vite'

const root = resolve(import.meta.dirname, '..')
const outDir = join(root, 'build/bench-web')

async function main(): Promise<void> {
  const built = spawnSync(process.execPath, ['node_modules/vite/bin/vite.js', 'build', '--outDir', outDir, '--emptyOutDir', '--logLevel', 'warn'], {
    cwd: root,
    stdio: 'inherit',
    env: { ...process.env, ORVANE_E2E_PAGES: '1', ORVANE_CHAT_WORLD: '1', ORVANE_CHAT_WORLD_URL: 'ws://127.0.0.1:9/chat-world' },
  })
  if (built.status !== 0) throw new Error('the web build failed')
  const server = await preview({ root, configFile: false, logLevel: 'warn', build: { outDir }, preview: { host: '127.0.0.1', port: 0, strictPort: true, open: false } })
  const address = server.httpServer.address()
  if (address === null || typeof address === 'string') throw new Error('no port')
  const browser = await chromium.launch({
    executablePath: process.env.ORVANE_CHROMIUM ?? '/usr/bin/chromium',
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  })
  try {
    const page = await browser.newPage()
    await page.route(/^(?!http:\/\/127\.0\.0\.1)/, (route) => route.abort())
    await page.goto(`http://127.0.0.1:${address.port}/e2e/pages/im-demo.html`)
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
    runs.sort((a, b) => a - b)
    console.log(`BENCH image_prepare_30mb_ms ${runs[Math.floor(runs.length / 2)]!.toFixed(0)} ms`)
  } finally {
    await browser.close()
    await server.close()
  }
}

main().then(
  () => process.exit(0),
  (error: unknown) => {
    console.error(error)
    process.exit(1)
  },
)
