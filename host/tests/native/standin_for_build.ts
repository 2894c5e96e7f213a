// Finds out how the stand-in must run for the app as built: reads the build's runtime configuration
// payload, takes the port of its first line and checks that the stand-in key pair in <key dir> is the
// one whose public key the payload carries. Prints "port=<n> keys=<dir>", or one "standin: ..." line
// on standard error and exits 1 when the line is not loopback, the key pair is missing or another one,
// or the port is already taken.
//
//   npx tsx host/tests/native/standin_for_build.ts <payload file> [<key dir>]
//   (key dir default: the folder "standin" beside the payload file, where `make` keeps it)
import { existsSync, readFileSync } from 'node:fs'
import { createServer } from 'node:net'
import { dirname, join, resolve } from 'node:path'
import { parseRuntimeSecretPayload } from '../../../ui/core/runtimeCodec.ts'
import { loadOrCreateKeyPair } from '../../../standin/crypto.ts'

function fail(text: string): never {
  process.stderr.write(`standin: ${text}\n`)
  process.exit(1)
}

function portIsFree(port: number): Promise<boolean> {
  return new Promise((done) => {
    const server = createServer()
    server.once('error', () => done(false))
    server.listen(port, '127.0.0.1', () => server.close(() => done(true)))
  })
}

const [payloadArg, keyArg] = process.argv.slice(2)
if (!payloadArg) fail('usage: standin_for_build.ts <payload file> [<key dir>]')
const payloadFile = resolve(payloadArg)
if (!existsSync(payloadFile)) fail(`no runtime configuration payload at ${payloadFile}`)
const config = parseRuntimeSecretPayload(readFileSync(payloadFile, 'utf8'))
const line = config.baseUrls[0]
if (!line) fail(`${payloadFile} names no API line`)
const url = new URL(line)
if (url.protocol !== 'http:' || url.hostname !== '127.0.0.1') fail(`the build talks to ${line}, not to a stand-in on 127.0.0.1`)
const port = Number(url.port || 80)

const keyDir = resolve(keyArg ?? join(dirname(payloadFile), 'standin'))
if (!existsSync(join(keyDir, 'rsa-private.pem'))) fail(`no stand-in key pair in ${keyDir} (the build made its payload with another one)`)
if (loadOrCreateKeyPair(keyDir).publicKeyBase64 !== config.rsaPublicKeyBase64) {
  fail(`the key pair in ${keyDir} is not the one the build's payload carries`)
}
if (!(await portIsFree(port))) fail(`port ${port}, which the build's runtime configuration names, is in use; stop what holds it`)
process.stdout.write(`port=${port} keys=${keyDir}\n`)
