// Builds the interface once for every worker and serves it on a free loopback port. The build carries the
// journey switch (ui/core/runtimeConfig.ts): each worker hands its pages the payload of its own stand-in,
// so the one build reaches every worker's stand-in without rebuilding. Its built-in payload points at a
// port nothing listens on, so a page that was not given a stand-in fails loudly instead of finding one.
import { spawn } from 'node:child_process'
import { mkdirSync, rmSync, writeFileSync } from 'node:fs'
import { join, resolve } from 'node:path'
import { preview } from 'vite'
import { buildRuntimePayload } from '../../tools/runtime-config/payload'

const root = resolve(import.meta.dirname, '../..')
export const JOURNEY_DIR = join(root, 'build/e2e')
export const SCREENS_DIR = join(JOURNEY_DIR, 'screens')

function run(command: string, args: string[], env: Record<string, string>): Promise<void> {
  return new Promise((done, fail) => {
    const child = spawn(command, args, { cwd: root, stdio: 'inherit', env: { ...process.env, ...env } })
    child.once('error', fail)
    child.once('exit', (code, signal) => (code === 0 ? done() : fail(new Error(`vite build ended with ${code ?? signal}`))))
  })
}

export default async function globalSetup(): Promise<() => Promise<void>> {
  const outDir = join(JOURNEY_DIR, 'web')
  rmSync(SCREENS_DIR, { recursive: true, force: true })
  mkdirSync(SCREENS_DIR, { recursive: true })
  const payloadFile = join(JOURNEY_DIR, 'runtime-config.payload')
  writeFileSync(payloadFile, buildRuntimePayload({ baseUrl: 'http://127.0.0.1:9', standinKeyDir: join(JOURNEY_DIR, 'build-keys') }))
  await run(process.execPath, ['node_modules/vite/bin/vite.js', 'build', '--outDir', outDir, '--emptyOutDir', '--logLevel', 'warn'], {
    ORVANE_RUNTIME_PAYLOAD_FILE: payloadFile,
    ORVANE_E2E_PAGES: '1',
    ORVANE_CHAT_WORLD: '1',
    ORVANE_CHAT_WORLD_URL: 'ws://127.0.0.1:9/chat-world',
  })
  const server = await preview({
    root,
    configFile: false,
    logLevel: 'warn',
    build: { outDir },
    preview: { host: '127.0.0.1', port: 0, strictPort: true, open: false },
  })
  const address = server.httpServer.address()
  if (address === null || typeof address === 'string') throw new Error('the web build server has no port')
  process.env.ORVANE_JOURNEY_WEB_URL = `http://127.0.0.1:${address.port}`
  process.stdout.write(`e2e: web build on ${process.env.ORVANE_JOURNEY_WEB_URL}\n`)
  return async () => {
    await server.close()
  }
}
