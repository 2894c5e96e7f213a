// What the browser benchmarks share: the line they print, the statistics they take, a build of the
// interface with its test pages served on loopback, and the Chromium they measure in.
import { spawn, spawnSync } from 'node:child_process'
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { gzipSync } from 'node:zlib'
import { chromium, type Browser, type BrowserContext, type Page, type Request } from 'playwright-core'
import { preview } from 'vite'
import { buildRuntimePayload } from '../runtime-config/payload.ts'

/** Prints one result as "BENCH <name> <value> <unit>", the value with `digits` decimals. */
export function bench(name: string, value: number, unit: string, digits = 1): void {
  console.log(`BENCH ${name} ${Number.isFinite(value) ? value.toFixed(digits) : 'NaN'} ${unit}`)
}

export function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b)
  const mid = Math.floor(sorted.length / 2)
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2
}

/** The nearest-rank percentile `p` (0–100) of the values. */
export function percentile(values: number[], p: number): number {
  const sorted = [...values].sort((a, b) => a - b)
  return sorted[Math.min(sorted.length - 1, Math.floor((p / 100) * sorted.length))]
}

/** Builds the interface into `outDir` with vite, the build's switches given by `env`. */
export function viteBuild(outDir: string, env: Record<string, string>): void {
  const build = spawnSync(process.execPath, ['node_modules/vite/bin/vite.js', 'build', '--outDir', outDir, '--emptyOutDir', '--manifest', '--logLevel', 'error'], {
    stdio: 'inherit',
    env: { ...process.env, ...env },
  })
  if (build.status !== 0) throw new Error('vite build failed')
}

/** The build switches that put the chat world's client in place of the chat SDK (nothing listens on port 9). */
export const CHAT_WORLD_ENV = { ORVANE_CHAT_WORLD: '1', ORVANE_CHAT_WORLD_URL: 'ws://127.0.0.1:9/chat-world' }

export interface ServedPages {
  /** Where the pages are served, e.g. "http://127.0.0.1:41234". */
  origin: string
  /** The build, for benchmarks that weigh its files. */
  outDir: string
  /** Stops serving and removes the build. */
  close(): Promise<void>
}

/**
 * Builds the interface with its test pages into a temporary folder and serves it on a free loopback
 * port. The build's own runtime payload points at a closed port: pages that need the stand-in are
 * handed its payload by the benchmark.
 */
export async function servePages(tag: string, extraEnv: Record<string, string> = {}): Promise<ServedPages> {
  const work = mkdtempSync(join(tmpdir(), `orvane-bench-${tag}-`))
  try {
    const outDir = join(work, 'web')
    const payloadFile = join(work, 'payload')
    writeFileSync(payloadFile, buildRuntimePayload({ baseUrl: 'http://127.0.0.1:9', standinKeyDir: join(work, 'build-keys') }))
    viteBuild(outDir, { ORVANE_RUNTIME_PAYLOAD_FILE: payloadFile, ORVANE_E2E_PAGES: '1', ...extraEnv })
    const server = await preview({ root: process.cwd(), configFile: false, logLevel: 'error', build: { outDir }, preview: { host: '127.0.0.1', port: 0, strictPort: true, open: false } })
    const address = server.httpServer.address()
    if (address === null || typeof address === 'string') {
      await server.close()
      throw new Error('no port')
    }
    return {
      origin: `http://127.0.0.1:${address.port}`,
      outDir,
      close: async () => {
        await server.close()
        rmSync(work, { recursive: true, force: true })
      },
    }
  } catch (error) {
    rmSync(work, { recursive: true, force: true })
    throw error
  }
}

/**
 * Debian's Chromium (or ORVANE_CHROMIUM) without background traffic. The GPU is off unless `gpu` is
 * set: the views' frame benchmarks keep the compositor as users have it.
 */
export function launchChromium({ gpu = false } = {}): Promise<Browser> {
  return chromium.launch({
    executablePath: process.env.ORVANE_CHROMIUM ?? '/usr/bin/chromium',
    args: ['--no-sandbox', ...(gpu ? [] : ['--disable-gpu']), '--disable-quic', '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  })
}

/**
 * The start of the init script of a page that talks to a stand-in: its runtime payload and chat world,
 * with the consents of a first start already given. Plain text, not a function: the TypeScript runner
 * would add helpers to a function that the page lacks.
 */
export function standinInitScript(standin: { url: string; port: number }, keyDir: string): string {
  const payload = buildRuntimePayload({ baseUrl: standin.url, standinKeyDir: keyDir })
  return `
    globalThis.__ORVANE_JOURNEY_RUNTIME_PAYLOAD__ = ${JSON.stringify(payload)};
    globalThis.__ORVANE_CHAT_WORLD_URL__ = ${JSON.stringify(`ws://127.0.0.1:${standin.port}/chat-world`)};
    localStorage.setItem('privacy_consent_v1', 'granted');
    localStorage.setItem('protocol_agreed', '1');
`
}

/** Opens the app at `origin`, signs in with a demo account's password and waits for the home view. */
export async function signInWithPassword(page: Page, origin: string, account: string): Promise<void> {
  await page.goto(origin)
  await page.locator('.login-tabs [data-mode="password"]').click()
  await page.locator('input[name="account"]').fill(account)
  await page.locator('input[name="password"]').fill('orvane-demo')
  await page.locator('.login-submit').click()
  await page.getByTestId('home-user-name').waitFor({ timeout: 30_000 })
}

/** Whether a request stays on this machine (or is inline data). */
export function isLoopback(url: string): boolean {
  return /^(https?:\/\/(127\.0\.0\.1|localhost)[:/]|data:)/.test(url)
}

/** Aborts every request of the context or page that would leave this machine. */
export async function keepToLoopback(target: BrowserContext | Page): Promise<void> {
  await target.route('**/*', (route) => (isLoopback(route.request().url()) ? route.continue() : route.abort()))
}

interface ManifestChunk {
  file: string
  imports?: string[]
  css?: string[]
  isDynamicEntry?: boolean
}

function readManifest(outDir: string): Record<string, ManifestChunk> {
  return JSON.parse(readFileSync(join(outDir, '.vite', 'manifest.json'), 'utf8')) as Record<string, ManifestChunk>
}

function staticClosure(manifest: Record<string, ManifestChunk>, start: string[]): Set<string> {
  const seen = new Set<string>()
  const queue = [...start]
  while (queue.length) {
    const key = queue.pop() as string
    if (seen.has(key) || !manifest[key]) continue
    seen.add(key)
    queue.push(...(manifest[key].imports ?? []))
  }
  return seen
}

/** Gzip size in KB of the chunks' JavaScript and style sheets; fails on nothing to weigh. */
function chunksGzipKb(outDir: string, manifest: Record<string, ManifestChunk>, keys: Iterable<string>, what: string): number {
  const files = new Set<string>()
  for (const key of keys) {
    files.add(manifest[key].file)
    for (const css of manifest[key].css ?? []) files.add(css)
  }
  let bytes = 0
  for (const file of files) bytes += gzipSync(readFileSync(join(outDir, file)), { level: 9 }).length
  if (bytes === 0) throw new Error(`${what} weighs nothing: the build has no chunk of it`)
  return bytes / 1024
}

/**
 * Gzip size in KB of what the first page load fetches and parses: the entry chunk, the chunks it imports
 * statically and their style sheets, read from the build's manifest.
 */
export function entryGzipKb(outDir: string): number {
  const manifest = readManifest(outDir)
  return chunksGzipKb(outDir, manifest, staticClosure(manifest, ['index.html']), 'the entry')
}

/**
 * The home area as the app loads it with the signed-in home view: a chunk of its own that every area of
 * the main window is opened from.
 */
export const HOME_VIEW = 'ui/app/frame/HomeFrame.vue'

/**
 * Gzip size in KB of what opening the given source modules loads beyond the entry and the modules the
 * user has open before (`after`: by default the home view; the pane a page is opened from beside it;
 * none for the page of a window of its own): their lazily loaded chunks with the chunks those import
 * statically, JavaScript and style sheets, read from the build's manifest. Each module must be loaded
 * lazily (a chunk of its own); one that is bundled into another chunk fails the benchmark instead of
 * weighing nothing.
 */
export function lazyChunksGzipKb(outDir: string, modules: string[], after: string[] = [HOME_VIEW]): number {
  const manifest = readManifest(outDir)
  for (const module of [...modules, ...after]) {
    if (!manifest[module]?.isDynamicEntry) throw new Error(`${module} is not loaded lazily: the build has no chunk of its own for it`)
  }
  const loaded = staticClosure(manifest, ['index.html', ...after])
  return chunksGzipKb(outDir, manifest, [...staticClosure(manifest, modules)].filter((key) => !loaded.has(key)), modules.join(', '))
}

/** The scripts and style sheets a page fetches, to weigh what a user's action loads. */
export interface CodeLoads {
  /** Answers once no script or style sheet is on its way after a frame and an idle moment of the page. */
  rest(): Promise<void>
  /** Starts weighing afresh: what was fetched before is left out. */
  mark(): void
  /**
   * Gzip size in KB of what was fetched since the mark. Fails, naming `what`, on a fetch that failed
   * and on nothing fetched: a figure of nothing means the action no longer loads its code on demand.
   */
  weighKb(what: string): Promise<number>
}

/**
 * Watches the scripts and style sheets `page` fetches from now on. What the page loaded once is not
 * fetched again, so what an action fetches is what it adds to what the user had open before.
 */
export function watchCodeLoads(page: Page): CodeLoads {
  let bodies = new Map<string, Promise<Buffer | null>>()
  const pending = new Set<Request>()
  const isCode = (request: Request) => /\.(js|css)$/.test(new URL(request.url()).pathname)
  page.on('request', (request) => {
    if (isCode(request)) pending.add(request)
  })
  const done = (request: Request) => {
    if (!pending.delete(request)) return
    const path = new URL(request.url()).pathname
    if (!bodies.has(path)) bodies.set(path, request.response().then((response) => response?.body() ?? null))
  }
  page.on('requestfinished', done)
  page.on('requestfailed', done)
  return {
    async rest() {
      // A frame and an idle moment after the last load, what the page started meanwhile is on its way.
      do await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestIdleCallback(resolve, { timeout: 1000 }))))
      while (pending.size)
    },
    mark() {
      bodies = new Map()
    },
    async weighKb(what) {
      let bytes = 0
      for (const body of bodies.values()) {
        const content = await body
        if (!content) throw new Error(`${what}: a script or style sheet failed to load`)
        bytes += gzipSync(content, { level: 9 }).length
      }
      if (bytes === 0) throw new Error(`${what} fetched no script or style sheet`)
      return bytes / 1024
    },
  }
}

/**
 * Runs `script` (the body of an async function) in `url` loaded by WebKitGTK, the desktop's engine,
 * through the build's page runner under an Xvfb of its own, and answers the script's value. Null when
 * the runner was not built (the host build makes it beside the tests).
 */
export async function runInWebKit(url: string, script: string, seconds = 300): Promise<unknown> {
  const runner = join(process.env.BUILD ?? 'build', 'tests', 'support', 'webkit_page_runner')
  if (!existsSync(runner)) return null
  const work = mkdtempSync(join(tmpdir(), 'orvane-webkit-'))
  const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1280x1024x24', '-nolisten', 'tcp'], { stdio: ['ignore', 'ignore', 'ignore', 'pipe'] })
  try {
    const display = await new Promise<string>((resolve, reject) => {
      let text = ''
      xvfb.stdio[3]?.on('data', (chunk: Buffer) => {
        text += chunk.toString()
        if (text.includes('\n')) resolve(text.trim())
      })
      xvfb.once('exit', () => reject(new Error('Xvfb ended before it named its display')))
    })
    writeFileSync(join(work, 'script.js'), script)
    // Not spawnSync: the pages are served from this very process.
    const runnerProcess = spawn(runner, [url, join(work, 'script.js'), String(seconds)], {
      stdio: ['ignore', 'pipe', 'pipe'],
      env: { ...process.env, DISPLAY: `:${display}`, NO_AT_BRIDGE: '1', GTK_A11Y: 'none' },
    })
    let stdout = ''
    let stderr = ''
    runnerProcess.stdout.on('data', (chunk: Buffer) => (stdout += chunk.toString()))
    runnerProcess.stderr.on('data', (chunk: Buffer) => (stderr += chunk.toString()))
    const status = await new Promise<number | null>((resolve) => runnerProcess.once('exit', resolve))
    const line = stdout.split('\n').find((text) => text.startsWith('RESULT ') || text.startsWith('ERROR '))
    if (!line?.startsWith('RESULT ')) throw new Error(`WebKitGTK page run: ${line ?? stderr.trim().split('\n').at(-1) ?? `exit ${status}`}`)
    return JSON.parse(line.slice('RESULT '.length)) as unknown
  } finally {
    xvfb.kill()
    rmSync(work, { recursive: true, force: true })
  }
}
