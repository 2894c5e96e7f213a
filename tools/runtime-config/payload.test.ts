// @vitest-environment node
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { afterAll, describe, expect, it } from 'vitest'
import { parseRuntimeSecretPayload } from '../../ui/core/runtimeConfig'
import { buildPageOrigins, buildRuntimePayload } from './payload'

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

describe('origins for the content security policy', () => {
  it('names every API line as an origin and the chat service', () => {
    const file = join(dir, 'origins.json')
    writeFileSync(file, JSON.stringify({ baseUrl: 'https://a.example/api/', ipBaseUrls: ['https://1.2.3.4:8443/x'], chatOrigins: ['wss://chat.example'], rsaPublicKeyBase64: 'KEY' }))
    expect(buildPageOrigins({ configFile: file })).toBe('platform https://a.example\nplatform https://1.2.3.4:8443\nchat wss://chat.example\n')
  })

  it('names the stand-in and its chat world for a loopback build', () => {
    const text = buildPageOrigins({ baseUrl: 'http://127.0.0.1:18080', standinKeyDir: join(dir, 'keys'), chatOrigin: 'ws://127.0.0.1:18080' })
    expect(text).toBe('platform http://127.0.0.1:18080\nchat ws://127.0.0.1:18080\nweather http://127.0.0.1:18080\nframe http://localhost:18080\n')
  })

  it('names the weather service of a configuration that has one', () => {
    const file = join(dir, 'weather.json')
    writeFileSync(file, JSON.stringify({ baseUrl: 'https://a.example', weatherWidgetHost: 'https://w.example/x', weatherIconHost: 'https://icons.example', rsaPublicKeyBase64: 'KEY' }))
    expect(buildPageOrigins({ configFile: file })).toBe('platform https://a.example\nweather https://w.example\nweather https://icons.example\n')
  })

  it.each([
    ['javascript:alert(1)', 'must be'],
    ['not a url', 'is not a URL'],
  ])('refuses the chat origin %s', (origin, message) => {
    expect(() => buildPageOrigins({ baseUrl: 'http://127.0.0.1:1', standinKeyDir: join(dir, 'keys'), chatOrigin: origin })).toThrow(message)
  })
})
