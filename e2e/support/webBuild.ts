// The journeys' build of the interface: the browser build with the test-only pages of e2e/pages/ and the
// journey switch (ui/core/runtimeConfig.ts), in build/e2e/web. It is made once and used again while
// nothing it is made from changed: `make test` makes it beside the host's build, and the journeys'
// global set-up (a run of `npx playwright test` alone included) builds only when it is missing or stale.
// The host never embeds it: the host's build (dist/) is made without the test-only pages and switch.
//
// `npx tsx e2e/support/webBuild.ts` makes it when stale.
import { spawn } from 'node:child_process'
import { createHash } from 'node:crypto'
import { existsSync, mkdirSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs'
import { join, relative, resolve } from 'node:path'
import { buildRuntimePayload } from '../../tools/runtime-config/payload'

const root = resolve(import.meta.dirname, '../..')
export const JOURNEY_DIR = join(root, 'build/e2e')
export const JOURNEY_WEB_DIR = join(JOURNEY_DIR, 'web')
const STAMP = join(JOURNEY_DIR, 'web.stamp')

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
export function sourceDigest(env: Record<string, string>, payload: string): string {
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

/** Builds the journeys' interface unless the one in build/e2e/web was made from the same sources. Answers whether it built. */
export async function ensureJourneyWebBuild(): Promise<boolean> {
  mkdirSync(JOURNEY_DIR, { recursive: true })
  const payloadFile = join(JOURNEY_DIR, 'runtime-config.payload')
  const payload = buildRuntimePayload({ baseUrl: 'http://127.0.0.1:9', standinKeyDir: join(JOURNEY_DIR, 'build-keys') })
  const env = buildEnv(payloadFile)
  const digest = sourceDigest(env, payload)
  const stamp = existsSync(STAMP) ? readFileSync(STAMP, 'utf8').trim() : ''
  if (stamp === digest && existsSync(join(JOURNEY_WEB_DIR, 'index.html'))) return false
  rmSync(STAMP, { force: true })
  writeFileSync(payloadFile, payload)
  await run(process.execPath, ['node_modules/vite/bin/vite.js', 'build', '--outDir', JOURNEY_WEB_DIR, '--emptyOutDir', '--logLevel', 'warn'], env)
  writeFileSync(STAMP, `${digest}\n`)
  return true
}

if (process.argv[1] && resolve(process.argv[1]) === resolve(import.meta.filename)) {
  const built = await ensureJourneyWebBuild()
  process.stdout.write(built ? 'e2e: web build made\n' : 'e2e: web build up to date\n')
}
