// @vitest-environment node
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { afterAll, describe, expect, it } from 'vitest'
import { parseRuntimeSecretPayload } from '../../ui/core/runtimeConfig'
import { buildRuntimePayload } from './payload'

const dir = mkdtempSync(join(tmpdir(), 'orvane-runtime-config-'))
afterAll(() => rmSync(dir, { recursive: true, force: true }))

describe('runtime configuration payload', () => {
  it('encodes the default configuration for the loopback stand-in with its key', () => {
    const keyDir = join(dir, 'keys')
    const config = parseRuntimeSecretPayload(buildRuntimePayload({ standinKeyDir: keyDir }))
    expect(config.baseUrls).toEqual(['http://127.0.0.1:18080'])
    expect(config.baseUrlProbePath).toBe('/app/probe')
    const publicPem = readFileSync(join(keyDir, 'rsa-public.pem'), 'utf8')
    expect(publicPem.replace(/-----[^-]+-----|\s/g, '')).toBe(config.rsaPublicKeyBase64)
    // A second build reuses the same pair.
    expect(parseRuntimeSecretPayload(buildRuntimePayload({ standinKeyDir: keyDir })).rsaPublicKeyBase64).toBe(config.rsaPublicKeyBase64)
  })

  it('replaces the lines with one base URL and keeps a given key', () => {
    const file = join(dir, 'prod.json')
    writeFileSync(file, JSON.stringify({ baseUrl: 'https://a.example', ipBaseUrls: ['https://1.2.3.4'], rsaPublicKeyBase64: 'KEY', webClientId: '网页' }))
    expect(parseRuntimeSecretPayload(buildRuntimePayload({ configFile: file })).baseUrls).toEqual(['https://a.example', 'https://1.2.3.4'])
    const config = parseRuntimeSecretPayload(buildRuntimePayload({ configFile: file, baseUrl: 'http://127.0.0.1:5', standinKeyDir: join(dir, 'unused') }))
    expect(config).toMatchObject({ baseUrls: ['http://127.0.0.1:5'], rsaPublicKeyBase64: 'KEY', webClientId: '网页' })
  })

  it.each([
    ['no base URL', { webClientId: 'x' }, 'no base URL'],
    ['not an object', [1, 2], 'not a JSON object'],
  ])('refuses a configuration with %s', (_name, content, message) => {
    const file = join(dir, 'bad.json')
    writeFileSync(file, JSON.stringify(content))
    expect(() => buildRuntimePayload({ configFile: file })).toThrow(message)
  })
})
