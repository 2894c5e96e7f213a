// Encodes a runtime configuration JSON file into the payload text that the host and the browser build carry.
//
//   tsx tools/runtime-config/encode.ts [--config FILE] [--base-url URL] [--standin-keys DIR] [--out FILE]
//
// Without --config the loopback stand-in configuration (default.json) is used. --standin-keys fills a
// blank RSA key with the stand-in's public key (the pair is created there on first use).
import { mkdirSync, writeFileSync } from 'node:fs'
import { dirname, resolve } from 'node:path'
import { buildRuntimePayload, type PayloadOptions } from './payload'

function parseArgs(argv: string[]): PayloadOptions & { out?: string } {
  const options: PayloadOptions & { out?: string } = {}
  for (let i = 0; i < argv.length; i += 1) {
    const flag = argv[i]
    const value = argv[i + 1]
    if (value === undefined || value.startsWith('--')) throw new Error(`${flag} needs a value`)
    if (flag === '--config') options.configFile = value
    else if (flag === '--base-url') options.baseUrl = value
    else if (flag === '--standin-keys') options.standinKeyDir = value
    else if (flag === '--out') options.out = value
    else throw new Error(`unknown option ${flag}`)
    i += 1
  }
  return options
}

try {
  const options = parseArgs(process.argv.slice(2))
  const payload = buildRuntimePayload(options)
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
