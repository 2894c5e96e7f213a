// The journeys' build of the interface: the browser build with the test-only pages of e2e/pages/ and the
// journey switch (ui/core/runtimeConfig.ts). It is made once and used again while nothing it is made
// from changed: `make test` makes it beside the host's build, and the journeys' global set-up (a run of
// `npx playwright test` alone included) builds only when none was made from the same sources. Each build
// lives in a folder named by a digest of its sources (build/e2e/builds/<digest>), so a run that builds
// never replaces the files another run is serving. The host never embeds it: the host's build (dist/)
// is made without the test-only pages and the switch.
//
// `npx tsx e2e/support/webBuild.ts` makes it when none is fresh.
import { spawn } from 'node:child_process'
import { createHash } from 'node:crypto'
import { existsSync, mkdirSync, readdirSync, readFileSync, renameSync, rmSync, statSync, utimesSync, writeFileSync } from 'node:fs'
import { join, relative, resolve } from 'node:path'
import { buildRuntimePayload } from '../../tools/runtime-config/payload'

const root = resolve(import.meta.dirname, '../..')
export const JOURNEY_DIR = join(root, 'build/e2e')
const BUILDS_DIR = join(JOURNEY_DIR, 'builds')
/** Builds this much older than the one in use are removed: no journey run lasts that long. */
const KEEP_MS = 6 * 60 * 60 * 1000

/** What the build is made from: the interface, its test pages and assets, the chat world, the tooling. */
const SOURCES = ['ui', 'e2e/pages', 'assets', 'standin', 'tools/runtime-config', 'index.html', 'vite.config.ts', 'tsconfig.json', 'env.d.ts', 'package.json', 'package-lock.json']

/** The build's environment. Its built-in payload points at a port nothing listens on, so a page that was not handed a stand-in fails loudly instead of finding one. */
function buildEnv(payloadFile: string): Record<string, string> {
  return {
    ORVANE_RUNTIME_PAYLOAD_FILE: payloadFile,
    ORVANE_E2E_PAGES: '1',
    ORVANE_CHAT_WORLD: '1',
    ORVANE_CHAT_WORLD_URL: 'ws://127.0.0.1:9/chat-world',
  }
}

function filesUnder(path: string): string[] {
  const full = join(root, path)
  if (!existsSync(full)) return []
  if (statSync(full).isFile()) return [full]
  return readdirSync(full, { withFileTypes: true, recursive: true })
    .filter((entry) => entry.isFile())
    .map((entry) => join(entry.parentPath, entry.name))
}

/** A digest of every source file's path and content and of the build's environment. */
function sourceDigest(env: Record<string, string>, payload: string): string {
  const hash = createHash('sha256')
  hash.update(JSON.stringify(env)).update('\0').update(payload).update('\0')
  const files = SOURCES.flatMap(filesUnder).sort()
  for (const file of files) hash.update(relative(root, file)).update('\0').update(readFileSync(file)).update('\0')
  return hash.digest('hex')
}

function run(command: string, args: string[], env: Record<string, string>): Promise<void> {
  return new Promise((done, fail) => {
    const child = spawn(command, args, { cwd: root, stdio: 'inherit', env: { ...process.env, ...env } })
    child.once('error', fail)
    child.once('exit', (code, signal) => (code === 0 ? done() : fail(new Error(`vite build ended with ${code ?? signal}`))))
  })
}

/** Removes the builds that were made or used again long before `current`. */
function pruneOldBuilds(current: string): void {
  const now = Date.now()
  for (const entry of readdirSync(BUILDS_DIR)) {
    const path = join(BUILDS_DIR, entry)
    if (path !== current && now - statSync(path).mtimeMs > KEEP_MS) rmSync(path, { recursive: true, force: true })
  }
}

/** The folder of the journeys' interface made from the sources as they are now, built when there is none. */
export async function ensureJourneyWebBuild(): Promise<{ dir: string; built: boolean }> {
  mkdirSync(BUILDS_DIR, { recursive: true })
  const payloadFile = join(JOURNEY_DIR, 'runtime-config.payload')
  const payload = buildRuntimePayload({ baseUrl: 'http://127.0.0.1:9', standinKeyDir: join(JOURNEY_DIR, 'build-keys') })
  const env = buildEnv(payloadFile)
  const dir = join(BUILDS_DIR, sourceDigest(env, payload).slice(0, 20))
  if (existsSync(join(dir, 'index.html'))) {
    // A build in use again counts as new, so that another run's pruning leaves it to this one.
    const now = new Date()
    utimesSync(dir, now, now)
    return { dir, built: false }
  }
  writeFileSync(payloadFile, payload)
  // Built beside its place and moved there whole: a run that finds the folder finds a complete build.
  const partial = `${dir}.partial-${process.pid}`
  try {
    // Vite refuses a second build of the project while one runs (the host's, another run's); this one
    // writes only its own folder, so it does not wait for them.
    await run(process.execPath, ['node_modules/vite/bin/vite.js', 'build', '--bypass-lock', '--outDir', partial, '--emptyOutDir', '--logLevel', 'warn'], env)
    renameSync(partial, dir)
  } catch (error) {
    // Another run that built the same sources moved its folder there first: that one serves.
    if (!existsSync(join(dir, 'index.html'))) throw error
  } finally {
    rmSync(partial, { recursive: true, force: true })
  }
  pruneOldBuilds(dir)
  return { dir, built: true }
}

if (process.argv[1] && resolve(process.argv[1]) === resolve(import.meta.filename)) {
  const { dir, built } = await ensureJourneyWebBuild()
  process.stdout.write(`e2e: ${built ? 'web build made' : 'web build up to date'} in ${relative(root, dir)}\n`)
}
