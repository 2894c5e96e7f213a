// The platform one native run talks to, on a loopback port that is free at run time, so runs never
// wait for each other's port. Writes the runtime configuration the app takes for this run in
// <folder>: runtime.payload (ORVANE_TEST_RUNTIME_PAYLOAD) and page-origins.txt
// (ORVANE_TEST_PAGE_ORIGINS), with the key pair in <folder>/keys.
//
//   node --import tsx host/tests/native/standin_for_run.ts <folder>
//       starts the stand-in on a free port, writes the files for it, then prints
//       "standin: listening on <url>"; it ends on SIGTERM or SIGINT.
//   node --import tsx host/tests/native/standin_for_run.ts <folder> --port <n>
//       only writes the files, for a server of the run's own already listening on <n>.
import { mkdirSync, writeFileSync } from 'node:fs'
import { join, resolve } from 'node:path'
import { buildPageOrigins, buildRuntimePayload } from '../../../tools/runtime-config/payload.ts'
import { closeOnSignals, startStandin } from '../../../standin/app.ts'

const [folderArg, flag, portArg] = process.argv.slice(2)
if (!folderArg || (flag !== undefined && (flag !== '--port' || !/^\d+$/.test(portArg ?? '')))) {
  process.stderr.write('usage: standin_for_run.ts <folder> [--port <n>]\n')
  process.exit(1)
}
const folder = resolve(folderArg)
const keyDir = join(folder, 'keys')
mkdirSync(folder, { recursive: true })

function writeRuntimeFor(port: number): string {
  const url = `http://127.0.0.1:${port}`
  const options = { baseUrl: url, chatOrigin: `ws://127.0.0.1:${port}`, standinKeyDir: keyDir }
  writeFileSync(join(folder, 'runtime.payload'), buildRuntimePayload(options))
  writeFileSync(join(folder, 'page-origins.txt'), buildPageOrigins(options))
  return url
}

if (flag === '--port') {
  writeRuntimeFor(Number(portArg))
} else {
  const standin = await startStandin({ port: 0, keyDir, demoStaffRoles: true })
  writeRuntimeFor(Number(new URL(standin.url).port))
  process.stdout.write(`standin: listening on ${standin.url}\n`)
  closeOnSignals(standin)
}
