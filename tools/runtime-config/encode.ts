// Encodes a runtime configuration JSON file into the payload text that the host and the browser build carry.
//
//   tsx tools/runtime-config/encode.ts [--config FILE] [--base-url URL] [--standin-keys DIR] [--out FILE]
//                                      [--chat-origin ORIGIN] [--origins-out FILE]
//
// --origins-out also writes the origins the pages may reach (the API lines and the chat service) for
// the host's content security policy; --chat-origin adds the chat service's origin (the stand-in's).
// Without --config the loopback stand-in configuration (default.json) is used. --standin-keys fills a
// blank RSA key with the stand-in's public key (the pair is created there on first use).
import { mkdirSync, writeFileSync } from 'node:fs'
import { dirname, resolve } from 'node:path'
import { buildPageOrigins, buildRuntimePayload, type PayloadOptions } from './payload'

function parseArgs(argv: string[]): PayloadOptions & { out?: string; originsOut?: string } {
  const options: PayloadOptions & { out?: string; originsOut?: string } = {}
  for (let i = 0; i < argv.length; i += 1) {
    const flag = argv[i]
    const value = argv[i + 1]
    if (value === undefined || value.startsWith('--')) throw new Error(`${flag} needs a value`)
    if (flag === '--config') options.configFile = value
    else if (flag === '--base-url') options.baseUrl = value
    else if (flag === '--standin-keys') options.standinKeyDir = value
    else if (flag === '--out') options.out = value
    else if (flag === '--chat-origin') options.chatOrigin = value
    else if (flag === '--origins-out') options.originsOut = value
    else throw new Error(`unknown option ${flag}`)
    i += 1
  }
  return options
}

try {
  const options = parseArgs(process.argv.slice(2))
  const payload = buildRuntimePayload(options)
  if (options.originsOut) {
    const originsOut = resolve(options.originsOut)
    mkdirSync(dirname(originsOut), { recursive: true })
    writeFileSync(originsOut, buildPageOrigins(options))
  }
  if (options.out) {
    const out = resolve(options.out)
    mkdirSync(dirname(out), { recursive: true })
    writeFileSync(out, payload)
  } else {
    process.stdout.write(`${payload}\n`)
  }
} catch (error) {
  process.stderr.write(`runtime-config: ${error instanceof Error ? error.message : String(error)}\n`)
  process.exit(1)
}
