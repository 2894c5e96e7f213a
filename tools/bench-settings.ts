// Benchmarks of the settings and profile windows, printed as "BENCH <name> <value> <unit>":
//   settings_chunk_gzip_kb  gzip size of what the settings page loads beyond the entry (scripts and styles)
//   image_crop_export_ms    the crop dialog's export (draw and JPEG encode) of a 4032 × 3024 JPEG to
//                           1024 × 1024 in Chromium, the picture already decoded as in the dialog; median of 7
//
//   npx tsx tools/bench-settings.ts
import { mkdtempSync, rmSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { build } from 'esbuild'
import { bench, launchChromium, lazyChunksGzipKb, median, viteBuild } from './bench-support/pages.ts'

const RUNS = 7

function chunkBench(): void {
  const work = mkdtempSync(join(tmpdir(), 'orvane-bench-settings-'))
  try {
    const out = join(work, 'web')
    viteBuild(out, { ORVANE_STANDIN_KEY_DIR: join(work, 'keys') })
    // The settings page opens in a window of its own: nothing but the entry is loaded there before it.
    bench('settings_chunk_gzip_kb', lazyChunksGzipKb(out, ['ui/settings/SettingsPane.vue'], []), 'KB')
  } finally {
    rmSync(work, { recursive: true, force: true })
  }
}

async function cropBench(): Promise<void> {
  const bundle = await build({ entryPoints: ['ui/me/components/cropGeometry.ts'], bundle: true, write: false, format: 'iife', globalName: 'cropGeometry', platform: 'browser' })
  const browser = await launchChromium()
  try {
    const page = await browser.newPage()
    await page.setContent('<!doctype html><title>crop</title>')
    await page.addScriptTag({ content: bundle.outputFiles[0].text })
    const times = (await page.evaluate(`(async () => {
      const g = globalThis.cropGeometry
      // The picture: a 4032 × 3024 JPEG with detail everywhere, decoded once as the dialog shows it.
      const source = document.createElement('canvas')
      source.width = 4032
      source.height = 3024
      const ctx = source.getContext('2d')
      const gradient = ctx.createLinearGradient(0, 0, 4032, 3024)
      gradient.addColorStop(0, '#1d4ed8')
      gradient.addColorStop(1, '#f59e0b')
      ctx.fillStyle = gradient
      ctx.fillRect(0, 0, 4032, 3024)
      for (let i = 0; i < 4000; i += 1) {
        ctx.fillStyle = 'hsl(' + (i * 37) % 360 + ', 70%, 50%)'
        ctx.fillRect((i * 97) % 4032, (i * 61) % 3024, 24, 24)
      }
      const jpeg = await new Promise((resolve) => source.toBlob(resolve, 'image/jpeg', 0.92))
      const image = new Image()
      image.src = URL.createObjectURL(jpeg)
      await image.decode()
      const natural = { width: image.naturalWidth, height: image.naturalHeight }
      const frame = g.frameFor({ width: 520, height: 360 }, 1)
      const scale = g.baseScale(natural, frame)
      const shown = { width: natural.width * scale, height: natural.height * scale }
      const rect = g.sourceRect(frame, g.imageRect(frame, shown, { x: 0, y: 0 }), scale, natural)
      const out = []
      for (let i = 0; i < ${RUNS}; i += 1) {
        const started = performance.now()
        const file = await g.cropToFile(image, rect, g.outputSize(1024, 1))
        if (!file || file.size === 0) throw new Error('no file')
        out.push(performance.now() - started)
      }
      return out
    })()`)) as number[]
    bench('image_crop_export_ms', median(times), 'ms')
  } finally {
    await browser.close()
  }
}

chunkBench()
await cropBench()
