import { describe, expect, it } from 'vitest'
import { checkVerifier, createVerifier, DEFAULT_ITERATIONS, parseVerifier } from './verifier'

// A low cost keeps the table fast; one case below uses the real cost.
const cheap = { iterations: 1000 }

describe('lock-screen password verifier', () => {
  it('stores a self-describing text with a 16-byte salt, and two stores of one password differ', async () => {
    const a = await createVerifier('secret', cheap)
    const b = await createVerifier('secret', cheap)
    expect(a).toMatch(/^pbkdf2-sha256\$1000\$[A-Za-z0-9+/]{22}==\$[A-Za-z0-9+/]{43}=$/)
    expect(a).not.toBe(b)
    expect(parseVerifier(a)?.salt.length).toBe(16)
    expect(a).not.toContain('secret')
  })

  it.each([
    ['the same password', 'p@ss word', 'p@ss word', true],
    ['surrounding blanks', 'p@ss word', '  p@ss word \t', true],
    ['a wrong password', 'p@ss word', 'p@ss words', false],
    ['inner blanks dropped', 'p@ss word', 'p@ssword', false],
    ['emoji', '锁屏🔒密码😀', ' 锁屏🔒密码😀 ', true],
    ['emoji differing', '锁屏🔒密码😀', '锁屏🔒密码😁', false],
    ['1,000 characters', 'x'.repeat(1000), 'x'.repeat(1000), true],
    ['1,000 against 999 characters', 'x'.repeat(1000), 'x'.repeat(999), false],
  ])('%s', async (_name, stored, typed, accepted) => {
    expect(await checkVerifier(typed, await createVerifier(stored, cheap))).toBe(accepted)
  })

  it('uses the full cost by default and still checks', async () => {
    const verifier = await createVerifier('default cost')
    expect(verifier.startsWith(`pbkdf2-sha256$${DEFAULT_ITERATIONS}$`)).toBe(true)
    expect(await checkVerifier('default cost', verifier)).toBe(true)
  })

  it.each([
    ['', 'empty'],
    ['secret', 'a clear password'],
    ['5ebe2294ecd0e0f08eab7690d2a6ee69', 'a bare hash'],
    ['pbkdf2-sha256$1000$c2FsdA==$aGFzaA==', 'a salt and hash that are too short'],
    ['pbkdf2-sha1$1000$AAAAAAAAAAAAAAAAAAAAAA==$AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=', 'another scheme'],
    ['pbkdf2-sha256$0$AAAAAAAAAAAAAAAAAAAAAA==$AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=', 'no iterations'],
    ['pbkdf2-sha256$99999999$AAAAAAAAAAAAAAAAAAAAAA==$AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=', 'a cost that would freeze the page'],
    ['pbkdf2-sha256$1000$!!!$AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=', 'a salt that is not base64'],
  ])('an unreadable stored form (%s: %s) opens with no password', async (stored) => {
    expect(parseVerifier(stored)).toBeNull()
    expect(await checkVerifier(stored, stored)).toBe(false)
    expect(await checkVerifier('', stored)).toBe(false)
    expect(await checkVerifier('secret', stored)).toBe(false)
  })
})
