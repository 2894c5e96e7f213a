// Builds the runtime configuration payload from a JSON file with the same codec the page decodes it with.
import { readFileSync } from 'node:fs'
import { dirname, join, resolve } from 'node:path'
import { fileURLToPath } from 'node:url'
import { encodeRuntimeSecret, normalizeRuntimeSecretConfig, parseRuntimeSecretPayload } from '../../ui/core/runtimeCodec.ts'
import { loadOrCreateKeyPair } from '../../standin/crypto.ts'

export const DEFAULT_CONFIG_FILE = join(dirname(fileURLToPath(import.meta.url)), 'default.json')

export interface PayloadOptions {
  /** The JSON configuration (default: the loopback stand-in configuration). */
  configFile?: string
  /** Replaces the candidate base URLs with this one line. */
  baseUrl?: string
  /** Fills a blank `rsaPublicKeyBase64` with the public key of the stand-in kept in this directory. */
  standinKeyDir?: string
}

export function buildRuntimeConfig(options: PayloadOptions = {}): Record<string, unknown> {
  const file = resolve(options.configFile ?? DEFAULT_CONFIG_FILE)
  const config = JSON.parse(readFileSync(file, 'utf8')) as Record<string, unknown>
  if (config === null || typeof config !== 'object' || Array.isArray(config)) throw new Error(`${file}: not a JSON object`)
  if (options.baseUrl) {
    config.baseUrls = [options.baseUrl]
    delete config.baseUrl
    delete config.ipBaseUrls
    delete config.fallbackDomainBaseUrl
  }
  const key = typeof config.rsaPublicKeyBase64 === 'string' ? config.rsaPublicKeyBase64.trim() : ''
  if (!key && options.standinKeyDir) config.rsaPublicKeyBase64 = loadOrCreateKeyPair(resolve(options.standinKeyDir)).publicKeyBase64
  const normalized = normalizeRuntimeSecretConfig(config)
  if (normalized.baseUrls.length === 0) throw new Error(`${file}: no base URL`)
  return config
}

/** The payload text; decoded again before it is handed out, so a broken payload never reaches a build. */
export function buildRuntimePayload(options: PayloadOptions = {}): string {
  const payload = encodeRuntimeSecret(JSON.stringify(buildRuntimeConfig(options)))
  parseRuntimeSecretPayload(payload)
  return payload
}
