// Makes sure the journeys' build of the interface is there and fresh (e2e/support/webBuild.ts) and serves
// it on a free loopback port. The build carries the journey switch (ui/core/runtimeConfig.ts): each worker
// hands its pages the payload of its own stand-in, so the one build reaches every worker's stand-in.
import { mkdirSync, rmSync } from 'node:fs'
import { join, resolve } from 'node:path'
import { preview } from 'vite'
import { ensureJourneyWebBuild, JOURNEY_DIR } from './webBuild'

const root = resolve(import.meta.dirname, '../..')
export const SCREENS_DIR = join(JOURNEY_DIR, 'screens')

export default async function globalSetup(): Promise<() => Promise<void>> {
  rmSync(SCREENS_DIR, { recursive: true, force: true })
  mkdirSync(SCREENS_DIR, { recursive: true })
  const { dir, built } = await ensureJourneyWebBuild()
  if (!built) process.stdout.write('e2e: the web build is up to date\n')
  const server = await preview({
    root,
    configFile: false,
    logLevel: 'warn',
    build: { outDir: dir },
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
