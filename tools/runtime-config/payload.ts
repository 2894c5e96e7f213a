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
  /** Where the chat service connects, besides the configuration's own `chatOrigins` (the stand-in's chat world). */
  chatOrigin?: string
}

function isLoopbackUrl(value: string): boolean {
  try {
    return ['127.0.0.1', 'localhost', '[::1]'].includes(new URL(value).hostname)
  } catch {
    return false
  }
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
    // The stand-in also plays the weather service; a loopback weather host follows it to its port.
    for (const key of ['weatherWidgetHost', 'weatherIconHost']) {
      if (typeof config[key] === 'string' && isLoopbackUrl(config[key])) config[key] = new URL(options.baseUrl).origin
    }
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

/**
 * The origins the app's pages may reach, for the host's content security policy: one line per origin,
 * "platform <origin>" for each API line and "chat <origin>" for the chat service (the configuration's
 * optional `chatOrigins` plus `chatOrigin`), "weather <origin>" for the weather widget service and its icons, and
 * "frame <origin>" for the loopback web entries of a stand-in build. A value that is not an http(s) or ws(s) origin is refused.
 */
export function buildPageOrigins(options: PayloadOptions = {}): string {
  const config = buildRuntimeConfig(options)
  const normalized = normalizeRuntimeSecretConfig(config)
  const lines: string[] = []
  const add = (kind: 'platform' | 'chat' | 'weather' | 'frame', value: unknown, schemes: string[]) => {
    let url: URL
    try {
      url = new URL(String(value))
    } catch {
      throw new Error(`${kind} origin ${String(value)} is not a URL`)
    }
    if (!schemes.includes(url.protocol)) throw new Error(`${kind} origin ${String(value)} must be ${schemes.join(' or ')}`)
    const line = `${kind} ${url.origin}`
    if (!lines.includes(line)) lines.push(line)
  }
  for (const baseUrl of normalized.baseUrls) add('platform', baseUrl, ['http:', 'https:'])
  const chat = Array.isArray(config.chatOrigins) ? [...config.chatOrigins] : []
  if (options.chatOrigin) chat.push(options.chatOrigin)
  for (const origin of chat) add('chat', origin, ['ws:', 'wss:', 'https:'])
  // The weather mini program reads its widget service and shows its icons.
  for (const host of [normalized.weatherWidgetHost, normalized.weatherIconHost]) if (host) add('weather', host, ['http:', 'https:'])
  // A stand-in serves its web entries under the second loopback name, so they are another origin.
  for (const baseUrl of normalized.baseUrls) {
    const url = new URL(baseUrl)
    if (url.hostname === '127.0.0.1') add('frame', `${url.protocol}//localhost${url.port ? `:${url.port}` : ''}`, ['http:', 'https:'])
  }
  return lines.map((line) => `${line}\n`).join('')
}
