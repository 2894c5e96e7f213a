// The runtime configuration travels as a scrambled text: every byte is written as two symbols of our own
// 16-symbol alphabet, after being mixed with a key table and a term that depends on its position. It is
// obfuscation, not secrecy: nothing secret goes into it. This module is the one place that knows the
// alphabet, the key table and the mixing; the page and the encoder tool both use it.

export const RUNTIME_PAYLOAD_ALPHABET = 'orvaneKPQ2468XYZ'

const KEY_TABLE: readonly number[] = [
  0x5a, 0x13, 0xc7, 0x2e, 0x91, 0x6b, 0xf4, 0x08, 0x3d, 0xa6, 0x7f, 0xe2, 0x19, 0xb8, 0x44, 0xd0, 0x27, 0x8c, 0x63,
]

/** The term added to the byte at `index` after it has been combined with the key table. */
function positionTerm(index: number): number {
  return (index * 31 + 17) & 0xff
}

function mixByte(plain: number, index: number): number {
  return ((plain ^ KEY_TABLE[index % KEY_TABLE.length]) + positionTerm(index)) & 0xff
}

function unmixByte(mixed: number, index: number): number {
  return ((mixed - positionTerm(index)) & 0xff) ^ KEY_TABLE[index % KEY_TABLE.length]
}

const SYMBOL_VALUES = new Map<string, number>([...RUNTIME_PAYLOAD_ALPHABET].map((symbol, value) => [symbol, value]))

export const PAYLOAD_LENGTH_ERROR = 'Invalid runtime secret payload length'
export const PAYLOAD_ALPHABET_ERROR = 'Invalid runtime secret payload alphabet'

/** Encodes a text (normally a JSON document) into the payload form. */
export function encodeRuntimeSecret(text: string): string {
  const bytes = new TextEncoder().encode(text)
  let out = ''
  bytes.forEach((byte, index) => {
    const mixed = mixByte(byte, index)
    out += RUNTIME_PAYLOAD_ALPHABET[mixed >> 4] + RUNTIME_PAYLOAD_ALPHABET[mixed & 0x0f]
  })
  return out
}

/** Decodes a payload into its text. An empty payload gives an empty text; bad symbols or an odd length throw. */
export function decodeRuntimeSecret(payload: string): string {
  const trimmed = payload.trim()
  if (trimmed.length % 2 !== 0) throw new Error(PAYLOAD_LENGTH_ERROR)
  const bytes = new Uint8Array(trimmed.length / 2)
  for (let index = 0; index < bytes.length; index += 1) {
    const high = SYMBOL_VALUES.get(trimmed[index * 2])
    const low = SYMBOL_VALUES.get(trimmed[index * 2 + 1])
    if (high === undefined || low === undefined) throw new Error(PAYLOAD_ALPHABET_ERROR)
    bytes[index] = unmixByte((high << 4) | low, index)
  }
  return new TextDecoder('utf-8').decode(bytes)
}

// ---- The decoded configuration ----

export interface RuntimeSecretConfig {
  baseUrls: string[]
  baseUrlProbePath: string
  webClientId: string
  windowsClientId: string
  macosClientId: string
  rsaPublicKeyBase64: string
  /** Address of an image service for the profile card's banner, with "{seed}" for the user; empty: a local image. */
  profileBannerServiceUrl: string
  /** The weather widget service of the weather mini program (optional; without it the panel shows its error face). */
  weatherWidgetHost?: string
  weatherIconHost?: string
  weatherWidgetKey?: string
  /** Base address of an icon service for link cards (path "/s2/favicons"); empty: a link symbol, no third party asked. */
  faviconServiceUrl: string
}

function trimmedText(value: unknown): string {
  return typeof value === 'string' ? value.trim() : ''
}

function uniqueUrls(values: unknown[]): string[] {
  const seen = new Set<string>()
  const out: string[] = []
  for (const value of values) {
    const url = trimmedText(value)
    if (!url || seen.has(url)) continue
    seen.add(url)
    out.push(url)
  }
  return out
}

/** Reads a decoded JSON object into the normalised configuration. */
export function normalizeRuntimeSecretConfig(raw: unknown): RuntimeSecretConfig {
  if (raw === null || typeof raw !== 'object' || Array.isArray(raw)) throw new Error('Runtime secret payload is not a JSON object')
  const source = raw as Record<string, unknown>
  let baseUrls = uniqueUrls(Array.isArray(source.baseUrls) ? source.baseUrls : [])
  if (baseUrls.length === 0) {
    const ipBaseUrls = Array.isArray(source.ipBaseUrls) ? source.ipBaseUrls : []
    baseUrls = uniqueUrls([source.baseUrl, ...ipBaseUrls, source.fallbackDomainBaseUrl])
  }
  return {
    baseUrls,
    baseUrlProbePath: trimmedText(source.baseUrlProbePath),
    webClientId: trimmedText(source.webClientId),
    windowsClientId: trimmedText(source.windowsClientId),
    macosClientId: trimmedText(source.macosClientId),
    rsaPublicKeyBase64: trimmedText(source.rsaPublicKeyBase64),
    profileBannerServiceUrl: trimmedText(source.profileBannerServiceUrl),
    weatherWidgetHost: trimmedText(source.weatherWidgetHost),
    weatherIconHost: trimmedText(source.weatherIconHost),
    weatherWidgetKey: trimmedText(source.weatherWidgetKey),
    faviconServiceUrl: trimmedText(source.faviconServiceUrl),
  }
}

/** Decodes and normalises a payload text; throws with the codec's or the JSON reader's message. */
export function parseRuntimeSecretPayload(payload: string): RuntimeSecretConfig {
  return normalizeRuntimeSecretConfig(JSON.parse(decodeRuntimeSecret(payload)))
}

