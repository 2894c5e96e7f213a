// The lock-screen password is never stored: only a verifier derived from it with PBKDF2-SHA256 under a
// fresh random 16-byte salt. The stored text names its own scheme and cost, so that a later change of
// either can still read what is stored:
//
//   pbkdf2-sha256$<iterations>$<salt, base64>$<derived 32 bytes, base64>
//
// A stored text in any other form opens with no password at all.

export const VERIFIER_SCHEME = 'pbkdf2-sha256'
export const DEFAULT_ITERATIONS = 600_000
export const SALT_BYTES = 16
const KEY_BYTES = 32
// A stored cost far above what we write would freeze the page on every attempt; such a text is not ours.
const MAX_ITERATIONS = 10_000_000

export interface ParsedVerifier {
  iterations: number
  salt: Uint8Array
  hash: Uint8Array
}

function subtle(): SubtleCrypto {
  const api = globalThis.crypto?.subtle
  if (!api) throw new Error('WebCrypto is unavailable')
  return api
}

function toBase64(bytes: Uint8Array): string {
  let binary = ''
  for (const byte of bytes) binary += String.fromCharCode(byte)
  return btoa(binary)
}

function fromBase64(text: string): Uint8Array | null {
  if (!/^[A-Za-z0-9+/]+={0,2}$/.test(text)) return null
  try {
    const binary = atob(text)
    const out = new Uint8Array(binary.length)
    for (let i = 0; i < binary.length; i += 1) out[i] = binary.charCodeAt(i)
    return out
  } catch {
    return null
  }
}

/** The stored text's parts, or null when it is not a verifier this code wrote. */
export function parseVerifier(stored: string | null | undefined): ParsedVerifier | null {
  if (typeof stored !== 'string') return null
  const parts = stored.split('$')
  if (parts.length !== 4 || parts[0] !== VERIFIER_SCHEME) return null
  if (!/^[1-9]\d{0,7}$/.test(parts[1])) return null
  const iterations = Number(parts[1])
  if (iterations > MAX_ITERATIONS) return null
  const salt = fromBase64(parts[2])
  const hash = fromBase64(parts[3])
  if (!salt || salt.length < SALT_BYTES || !hash || hash.length !== KEY_BYTES) return null
  return { iterations, salt, hash }
}

async function derive(password: string, salt: Uint8Array, iterations: number): Promise<Uint8Array> {
  const api = subtle()
  const key = await api.importKey('raw', new TextEncoder().encode(password), 'PBKDF2', false, ['deriveBits'])
  const bits = await api.deriveBits({ name: 'PBKDF2', hash: 'SHA-256', salt: salt as BufferSource, iterations }, key, KEY_BYTES * 8)
  return new Uint8Array(bits)
}

/** A new verifier for the trimmed password, under a fresh salt. */
export async function createVerifier(password: string, options: { iterations?: number } = {}): Promise<string> {
  const iterations = options.iterations ?? DEFAULT_ITERATIONS
  const salt = new Uint8Array(SALT_BYTES)
  globalThis.crypto.getRandomValues(salt)
  const hash = await derive(password.trim(), salt, iterations)
  return `${VERIFIER_SCHEME}$${iterations}$${toBase64(salt)}$${toBase64(hash)}`
}

function sameBytes(a: Uint8Array, b: Uint8Array): boolean {
  if (a.length !== b.length) return false
  let diff = 0
  for (let i = 0; i < a.length; i += 1) diff |= a[i] ^ b[i]
  return diff === 0
}

/** Whether the trimmed input matches the stored verifier. An unreadable verifier matches nothing. */
export async function checkVerifier(input: string, stored: string | null | undefined): Promise<boolean> {
  const parsed = parseVerifier(stored)
  if (!parsed) return false
  const hash = await derive(input.trim(), parsed.salt, parsed.iterations)
  return sameBytes(hash, parsed.hash)
}
