// Request and answer encryption: AES-256-ECB with PKCS#7 padding under a fresh 32-character key per
// request; the key travels RSA-encrypted (PKCS#1 v1.5) under the server's public key. The cipher library
// is loaded on first use so that it stays out of the entry chunk.
import { AppConfig } from './runtimeConfig'

type Forge = typeof import('node-forge')

let forgePromise: Promise<Forge> | null = null

function loadForge(): Promise<Forge> {
  if (!forgePromise) {
    forgePromise = import('node-forge').then((module) => ((module as unknown as { default?: Forge }).default ?? module) as Forge)
    forgePromise.catch(() => {
      forgePromise = null
    })
  }
  return forgePromise
}

const KEY_ALPHABET = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789'

/** A key of `length` characters from A-Z, a-z and 0-9, each from a cryptographically random 32-bit value. */
export function generateAesKey(length = 32): string {
  const values = new Uint32Array(length)
  globalThis.crypto.getRandomValues(values)
  let key = ''
  for (const value of values) key += KEY_ALPHABET[value % KEY_ALPHABET.length]
  return key
}

function aesKeyBytes(forge: Forge, key: string): string {
  return forge.util.encodeUtf8(key)
}

/** AES-256-ECB of the UTF-8 text, as Base64. */
export async function encryptWithAes(text: string, key: string): Promise<string> {
  const forge = await loadForge()
  const cipher = forge.cipher.createCipher('AES-ECB', aesKeyBytes(forge, key))
  cipher.start()
  cipher.update(forge.util.createBuffer(forge.util.encodeUtf8(text), 'raw'))
  if (!cipher.finish()) throw new Error('AES encryption failed')
  return forge.util.encode64(cipher.output.getBytes())
}

/** Inverse of `encryptWithAes`; throws on bad Base64, bad padding or text that is not UTF-8. */
export async function decryptWithAes(base64Text: string, key: string): Promise<string> {
  const forge = await loadForge()
  const decipher = forge.cipher.createDecipher('AES-ECB', aesKeyBytes(forge, key))
  decipher.start()
  decipher.update(forge.util.createBuffer(forge.util.decode64(base64Text.trim()), 'raw'))
  if (!decipher.finish()) throw new Error('AES decryption failed')
  const bytes = decipher.output.getBytes()
  const raw = Uint8Array.from(bytes, (ch) => ch.charCodeAt(0))
  return new TextDecoder('utf-8', { fatal: true }).decode(raw)
}

export async function encryptJsonBody(value: unknown, key: string): Promise<string> {
  return encryptWithAes(JSON.stringify(value), key)
}

function publicKeyPem(base64Der: string): string {
  const body = base64Der.replace(/\s+/g, '')
  const lines = body.match(/.{1,64}/g) ?? []
  return `-----BEGIN PUBLIC KEY-----\n${lines.join('\n')}\n-----END PUBLIC KEY-----`
}

let cachedKey: { source: string; key: import('node-forge').pki.rsa.PublicKey } | null = null

/** The `encrypt-key` header: the AES key, Base64-encoded, RSA-encrypted under the server's key, as Base64. */
export async function encryptAesKeyWithRsa(key: string, publicKeyBase64: string = AppConfig.rsaPublicKeyBase64): Promise<string> {
  const forge = await loadForge()
  let encrypted = ''
  try {
    if (!cachedKey || cachedKey.source !== publicKeyBase64) {
      cachedKey = { source: publicKeyBase64, key: forge.pki.publicKeyFromPem(publicKeyPem(publicKeyBase64)) as import('node-forge').pki.rsa.PublicKey }
    }
    encrypted = cachedKey.key.encrypt(forge.util.encode64(key), 'RSAES-PKCS1-V1_5')
  } catch {
    encrypted = ''
  }
  if (!encrypted) throw new Error('RSA encryption failed for AES key')
  return forge.util.encode64(encrypted)
}

export const apiCrypto = {
  generateAesKey,
  encryptWithAes,
  decryptWithAes,
  encryptJsonBody,
  encryptAesKeyWithRsa,
}
