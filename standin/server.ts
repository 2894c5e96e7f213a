// Runs the stand-in platform in the foreground on loopback: `make standin` (port STANDIN_PORT, default
// 18080; 0 picks a free port). The first line printed names the address, for harnesses that wait for it.
import { resolve } from 'node:path'
import { closeOnSignals, startStandin } from './app'

const port = Number(process.env.STANDIN_PORT ?? 18080)
const keyDir = resolve(process.env.STANDIN_KEY_DIR ?? 'build/standin')

const standin = await startStandin({ port: Number.isFinite(port) ? port : 18080, keyDir, demoStaffRoles: true })
process.stdout.write(`standin: listening on ${standin.url}\n`)
for (const user of standin.state.users) {
  process.stdout.write(`standin: demo account ${user.phone} (${user.nickname}) password ${user.password}, SMS code ${standin.state.smsCode}\n`)
}

closeOnSignals(standin)
