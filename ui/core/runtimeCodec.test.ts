import { describe, expect, it } from 'vitest'
import {
  decodeRuntimeSecret,
  encodeRuntimeSecret,
  PAYLOAD_ALPHABET_ERROR,
  PAYLOAD_LENGTH_ERROR,
  RUNTIME_PAYLOAD_ALPHABET,
} from './runtimeCodec'

describe('runtime payload codec', () => {
  it('uses sixteen distinct symbols', () => {
    expect(new Set(RUNTIME_PAYLOAD_ALPHABET).size).toBe(16)
  })

  it.each([
    ['plain JSON', '{"baseUrls":["http://127.0.0.1:18080"]}'],
    ['non-ASCII text', '{"name":"陪练开黑游戏服务平台","emoji":"🎮","accent":"ü"}'],
    ['a long text that wraps the key table many times', 'x'.repeat(1000)],
  ])('round-trips %s', (_name, text) => {
    const payload = encodeRuntimeSecret(text)
    expect(payload).toHaveLength(new TextEncoder().encode(text).length * 2)
    expect([...payload].every((symbol) => RUNTIME_PAYLOAD_ALPHABET.includes(symbol))).toBe(true)
    expect(decodeRuntimeSecret(payload)).toBe(text)
    expect(decodeRuntimeSecret(`  ${payload}\n`)).toBe(text)
  })

  it('hides the text: the same letter encodes differently at different positions', () => {
    const payload = encodeRuntimeSecret('aaaa')
    const pairs = payload.match(/../g) ?? []
    expect(new Set(pairs).size).toBeGreaterThan(1)
  })

  it('decodes an empty payload to an empty text', () => {
    expect(decodeRuntimeSecret('')).toBe('')
    expect(decodeRuntimeSecret('   ')).toBe('')
  })

  it.each([
    ['odd length', encodeRuntimeSecret('{}').slice(0, 3), PAYLOAD_LENGTH_ERROR],
    ['a foreign symbol', `${encodeRuntimeSecret('{}').slice(0, 2)}!${RUNTIME_PAYLOAD_ALPHABET[0]}`, PAYLOAD_ALPHABET_ERROR],
    ['a lower-case form of an upper-case symbol', 'kk', PAYLOAD_ALPHABET_ERROR],
  ])('rejects %s', (_name, payload, message) => {
    expect(() => decodeRuntimeSecret(payload)).toThrow(message)
  })

  it('names the error texts exactly', () => {
    expect(PAYLOAD_LENGTH_ERROR).toBe('Invalid runtime secret payload length')
    expect(PAYLOAD_ALPHABET_ERROR).toBe('Invalid runtime secret payload alphabet')
  })
})
