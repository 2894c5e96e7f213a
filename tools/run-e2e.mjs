// Runs the browser journeys (e2e/**/*.journey.ts): starts the stand-in on a free loopback port, builds the
// interface pointed at it, serves the build with Vite's preview server on loopback, runs every journey in
// a fresh Chromium profile with every non-loopback request aborted, prints "e2e: N passed, N failed" and
// ends everything it started.
//
//   node tools/run-e2e.mjs [filter ...]     (a filter is a substring of a journey file path)
import { spawn } from 'node:child_process'
import { mkdtempSync, readdirSync, rmSync, statSync, writeFileSync } from 'node:fs'
import { createServer } from 'node:net'
import { tmpdir } from 'node:os'
import { join, relative, resolve } from 'node:path'
import { pathToFileURL } from 'node:url'
import { register } from 'tsx/esm/api'

const root = resolve(import.meta.dirname, '..')
process.chdir(root)
register()

const CHROMIUM = process.env.ORVANE_CHROMIUM ?? '/usr/bin/chromium'
const CHROMIUM_FLAGS = [
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
]
const DEFAULT_TIMEOUT_MS = 60000
const LOOPBACK_HOSTS = new Set(['127.0.0.1', 'localhost', '[::1]', '::1'])

const filters = process.argv.slice(2)
const work = mkdtempSync(join(tmpdir(), 'orvane-e2e-'))
const cleanups = []
let passed = 0
let failed = 0

function log(line) {
  process.stdout.write(`${line}\n`)
}

function freePort() {
  return new Promise((resolvePort, reject) => {
    const server = createServer()
    server.once('error', reject)
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address()
      server.close(() => resolvePort(port))
    })
  })
}

function findJourneys(dir) {
  const out = []
  for (const name of readdirSync(dir)) {
    const path = join(dir, name)
    if (name === 'node_modules' || name.startsWith('.')) continue
    if (statSync(path).isDirectory()) out.push(...findJourneys(path))
    else if (name.endsWith('.journey.ts')) out.push(path)
  }
  return out.sort()
}

function run(command, args, env) {
  return new Promise((resolveRun, reject) => {
    const child = spawn(command, args, { stdio: 'inherit', env: { ...process.env, ...env } })
    child.once('error', reject)
    child.once('exit', (code, signal) => (code === 0 ? resolveRun() : reject(new Error(`${args.join(' ')} ended with ${code ?? signal}`))))
  })
}

/** Starts a long-running child and answers it; it is ended by its own PID when the harness ends. */
function startChild(command, args, env) {
  const child = spawn(command, args, { stdio: ['ignore', 'pipe', 'pipe'], env: { ...process.env, ...env } })
  let output = ''
  child.stdout.on('data', (chunk) => (output += chunk))
  child.stderr.on('data', (chunk) => (output += chunk))
  cleanups.push(
    () =>
      new Promise((done) => {
        if (child.exitCode !== null || child.signalCode !== null) return done()
        const timer = setTimeout(() => child.kill('SIGKILL'), 3000)
        child.once('exit', () => {
          clearTimeout(timer)
          done()
        })
        child.kill('SIGTERM')
      }),
  )
  return { child, output: () => output }
}

async function waitForHttp(url, child, timeoutMs = 20000) {
  const deadline = Date.now() + timeoutMs
  for (;;) {
    if (child.child.exitCode !== null) throw new Error(`server ended early:\n${child.output()}`)
    try {
      const response = await fetch(url)
      if (response.status < 500) return
    } catch {
      // not up yet
    }
    if (Date.now() > deadline) throw new Error(`no answer from ${url}:\n${child.output()}`)
    await new Promise((r) => setTimeout(r, 100))
  }
}

function isLoopback(url) {
  try {
    const parsed = new URL(url)
    if (parsed.protocol === 'data:' || parsed.protocol === 'blob:' || parsed.protocol === 'about:') return true
    return LOOPBACK_HOSTS.has(parsed.hostname)
  } catch {
    return false
  }
}

function withTimeout(promise, ms, what) {
  let timer
  return Promise.race([
    promise.finally(() => clearTimeout(timer)),
    new Promise((_, reject) => {
      timer = setTimeout(() => reject(new Error(`${what} took longer than ${ms} ms`)), ms)
    }),
  ])
}

async function main() {
  const files = findJourneys(join(root, 'e2e')).filter((file) => filters.length === 0 || filters.some((f) => file.includes(f)))
  if (files.length === 0) {
    log('e2e: no journeys found')
    return
  }

  // The stand-in, in this process, on a free port with a key pair of its own for this run.
  const { startStandin } = await import(pathToFileURL(join(root, 'standin/app.ts')).href)
  // The browser build's port is chosen first: its origin is the one browser origin the stand-in's test
  // controls and chat world answer.
  const webPort = await freePort()
  const webUrl = `http://127.0.0.1:${webPort}`
  const standin = await startStandin({ port: 0, keyDir: join(work, 'standin-keys'), quiet: true, browserOrigins: [webUrl] })
  cleanups.push(() => standin.close())
  log(`e2e: stand-in on ${standin.url}`)

  // The browser build, pointed at that stand-in.
  const { buildRuntimePayload } = await import(pathToFileURL(join(root, 'tools/runtime-config/payload.ts')).href)
  const payloadFile = join(work, 'runtime-config.payload')
  writeFileSync(payloadFile, buildRuntimePayload({ baseUrl: standin.url, standinKeyDir: join(work, 'standin-keys') }))
  const outDir = join(work, 'web')
  const buildEnv = {
    ORVANE_RUNTIME_PAYLOAD_FILE: payloadFile,
    ORVANE_E2E_PAGES: '1',
    ORVANE_CHAT_WORLD: '1',
    ORVANE_CHAT_WORLD_URL: `ws://127.0.0.1:${standin.port}/chat-world`,
    STANDIN_PORT: String(standin.port),
  }
  await run(process.execPath, ['node_modules/vite/bin/vite.js', 'build', '--outDir', outDir, '--emptyOutDir', '--logLevel', 'warn'], buildEnv)

  const preview = startChild(process.execPath, [
    'node_modules/vite/bin/vite.js',
    'preview',
    '--host',
    '127.0.0.1',
    '--port',
    String(webPort),
    '--strictPort',
    '--outDir',
    outDir,
  ], buildEnv)
  await waitForHttp(webUrl, preview)
  log(`e2e: web build on ${webUrl}`)

  const { chromium } = await import('playwright-core')
  const { JourneyAssertionError } = await import(pathToFileURL(join(root, 'e2e/harness.ts')).href)

  for (const file of files) {
    const mod = await import(pathToFileURL(file).href)
    const exported = mod.default
    const journeys = Array.isArray(exported) ? exported : exported ? [exported] : []
    if (journeys.length === 0) {
      failed += 1
      log(`FAIL ${relative(root, file)}: exports no journey`)
      continue
    }
    for (const item of journeys) {
      const name = `${relative(root, file)} > ${item.name}`
      const profile = mkdtempSync(join(work, 'profile-'))
      const pageErrors = []
      const blocked = []
      let allowErrors = false
      let context
      const started = Date.now()
      try {
        context = await chromium.launchPersistentContext(profile, {
          executablePath: CHROMIUM,
          headless: true,
          args: CHROMIUM_FLAGS,
          viewport: { width: 1280, height: 800 },
        })
        await context.route('**/*', (route) => {
          const url = route.request().url()
          if (isLoopback(url)) return route.continue()
          blocked.push(url)
          return route.abort('blockedbyclient')
        })
        const watch = (page) => page.on('pageerror', (error) => pageErrors.push(error))
        context.on('page', watch)
        const page = context.pages()[0] ?? (await context.newPage())
        watch(page)
        const control = async (action, body = {}) => {
          const response = await fetch(`${standin.url}/__control/${action}`, { method: 'POST', body: JSON.stringify(body) })
          const answer = await response.json()
          if (!answer.ok) throw new Error(`control ${action}: ${answer.error}`)
          return answer.value
        }
        await withTimeout(
          item.run({
            page,
            context,
            webUrl,
            standinUrl: standin.url,
            standin,
            control,
            newPage: () => context.newPage(),
            allowPageErrors: () => {
              allowErrors = true
            },
            log: (message) => log(`  ${item.name}: ${message}`),
          }),
          item.timeoutMs ?? DEFAULT_TIMEOUT_MS,
          name,
        )
        if (pageErrors.length > 0 && !allowErrors) throw new Error(`uncaught page error: ${pageErrors[0].stack ?? pageErrors[0].message}`)
        passed += 1
        log(`ok   ${name} (${Date.now() - started} ms)`)
      } catch (error) {
        failed += 1
        const detail = error instanceof JourneyAssertionError ? error.message : (error?.stack ?? String(error))
        log(`FAIL ${name}\n     ${String(detail).split('\n').join('\n     ')}`)
        if (blocked.length) log(`     blocked non-loopback requests: ${blocked.slice(0, 5).join(', ')}`)
      } finally {
        await context?.close().catch(() => {})
        rmSync(profile, { recursive: true, force: true })
      }
    }
  }
}

let exitCode = 0
try {
  await main()
} catch (error) {
  failed += 1
  exitCode = 1
  log(`e2e: harness failed: ${error?.stack ?? error}`)
}
for (const cleanup of cleanups.reverse()) {
  try {
    await cleanup()
  } catch {
    // Keep ending the rest.
  }
}
rmSync(work, { recursive: true, force: true })
log(`e2e: ${passed} passed, ${failed} failed`)
process.exit(failed > 0 || exitCode !== 0 ? 1 : 0)
