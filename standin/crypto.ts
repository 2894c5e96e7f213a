// The stand-in's side of the request encryption: its own RSA key pair (PKCS#1 v1.5 through node-forge,
// since Node refuses that padding for decryption by default) and AES-256-ECB through node:crypto.
import { createCipheriv, createDecipheriv, generateKeyPairSync } from 'node:crypto'
import { chmodSync, existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs'
import { join } from 'node:path'
import forge from 'node-forge'

export interface StandinKeyPair {
  /** Base64 of the DER SubjectPublicKeyInfo, without line breaks: the client's `rsaPublicKeyBase64`. */
  publicKeyBase64: string
  privateKeyPem: string
  /** RSA PKCS#1 v1.5 decryption of a Base64 ciphertext; throws when it does not decrypt. */
  decrypt(base64Cipher: string): string
}

function fromPem(privateKeyPem: string, publicKeyPem: string): StandinKeyPair {
  const privateKey = forge.pki.privateKeyFromPem(privateKeyPem)
  const publicKeyBase64 = publicKeyPem
    .replace(/-----(BEGIN|END) PUBLIC KEY-----/g, '')
    .replace(/\s+/g, '')
  return {
    publicKeyBase64,
    privateKeyPem,
    decrypt(base64Cipher: string): string {
      return privateKey.decrypt(forge.util.decode64(base64Cipher.trim()), 'RSAES-PKCS1-V1_5')
    },
  }
}

/** A fresh 2048-bit key pair. */
export function generateKeyPair(): StandinKeyPair {
  const { privateKey, publicKey } = generateKeyPairSync('rsa', {
    modulusLength: 2048,
    publicKeyEncoding: { type: 'spki', format: 'pem' },
    privateKeyEncoding: { type: 'pkcs8', format: 'pem' },
  })
  return fromPem(privateKey, publicKey)
}

const PRIVATE_FILE = 'rsa-private.pem'
const PUBLIC_FILE = 'rsa-public.pem'

/**
 * The key pair kept in `dir`, generated on first use. The build reads the public half into the runtime
 * configuration, so the app and a later stand-in start agree on it. The private half is readable by its
 * owner only.
 */
export function loadOrCreateKeyPair(dir: string): StandinKeyPair {
  const privatePath = join(dir, PRIVATE_FILE)
  const publicPath = join(dir, PUBLIC_FILE)
  if (existsSync(privatePath) && existsSync(publicPath)) {
    return fromPem(readFileSync(privatePath, 'utf8'), readFileSync(publicPath, 'utf8'))
  }
  mkdirSync(dir, { recursive: true })
  const { privateKey, publicKey } = generateKeyPairSync('rsa', {
    modulusLength: 2048,
    publicKeyEncoding: { type: 'spki', format: 'pem' },
    privateKeyEncoding: { type: 'pkcs8', format: 'pem' },
  })
  writeFileSync(privatePath, privateKey, { mode: 0o600 })
  chmodSync(privatePath, 0o600)
  writeFileSync(publicPath, publicKey)
  return fromPem(privateKey, publicKey)
}

/** The AES key bytes of a key text (its UTF-8 bytes; 32 characters give AES-256). */
function aesKey(keyText: string): Buffer {
  const key = Buffer.from(keyText, 'utf8')
  if (key.length !== 32) throw new Error(`AES key must be 32 bytes, got ${key.length}`)
  return key
}

export function aesEncrypt(plain: string, keyText: string): string {
  const cipher = createCipheriv('aes-256-ecb', aesKey(keyText), null)
  return Buffer.concat([cipher.update(plain, 'utf8'), cipher.final()]).toString('base64')
}

export function aesDecrypt(base64Cipher: string, keyText: string): string {
  const decipher = createDecipheriv('aes-256-ecb', aesKey(keyText), null)
  return Buffer.concat([decipher.update(Buffer.from(base64Cipher.trim(), 'base64')), decipher.final()]).toString('utf8')
}

/** The AES key text carried by an `encrypt-key` header: RSA-decrypted, then Base64-decoded. */
export function readEncryptKeyHeader(keys: StandinKeyPair, header: string): string {
  const base64Key = keys.decrypt(header)
  const keyText = Buffer.from(base64Key, 'base64').toString('utf8')
  aesKey(keyText)
  return keyText
}
