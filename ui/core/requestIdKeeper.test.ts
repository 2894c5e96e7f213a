import { describe, expect, it } from 'vitest'
import { contentKey, createKeyedRequestIds, createRequestIdKeeper, randomHex } from './requestIdKeeper'

function counterKeeper() {
  let n = 0
  return createRequestIdKeeper(() => `id-${++n}`)
}

describe('request id keeper', () => {
  it.each([
    ['a lost answer retries with the same content', (k: ReturnType<typeof counterKeeper>) => [k.idFor({ cents: 100 }), k.idFor({ cents: 100 })], true],
    ['key order does not change the content', (k: ReturnType<typeof counterKeeper>) => [k.idFor({ a: 1, b: 2 }), k.idFor({ b: 2, a: 1 })], true],
    ['a changed amount gets a new id', (k: ReturnType<typeof counterKeeper>) => [k.idFor({ cents: 100 }), k.idFor({ cents: 101 })], false],
    ['success gives the next attempt a new id', (k: ReturnType<typeof counterKeeper>) => { const first = k.idFor('gift'); k.succeeded(); return [first, k.idFor('gift')] }, false],
    ['reset forgets the kept id', (k: ReturnType<typeof counterKeeper>) => { const first = k.idFor('gift'); k.reset(); return [first, k.idFor('gift')] }, false],
  ])('%s', (_name, run, same) => {
    const [a, b] = run(counterKeeper())
    expect(a === b).toBe(same)
  })

  it('a keyed keeper keeps each unfinished operation\'s id while others come and go', () => {
    let n = 0
    const ids = createKeyedRequestIds(() => `id-${++n}`)
    const giftInA = ids.idFor({ gift: 1, conversation: 'A' })
    const giftInB = ids.idFor({ gift: 1, conversation: 'B' })
    expect(giftInB).not.toBe(giftInA)
    ids.succeeded({ gift: 1, conversation: 'B' })
    expect(ids.idFor({ conversation: 'A', gift: 1 })).toBe(giftInA)
    expect(ids.idFor({ gift: 1, conversation: 'B' })).not.toBe(giftInB)
    ids.reset()
    expect(ids.idFor({ gift: 1, conversation: 'A' })).not.toBe(giftInA)
  })

  it('keeps big integers and nested objects apart in the content key', () => {
    expect(contentKey({ x: { b: 1, a: 2 } })).toBe('{"x":{"a":2,"b":1}}')
    expect(contentKey({ n: 12345678901234567890n })).toBe('{"n":"12345678901234567890"}')
  })

  it('makes hex of the asked length', () => {
    expect(randomHex(8)).toMatch(/^[0-9a-f]{8}$/)
    expect(randomHex(7)).toMatch(/^[0-9a-f]{7}$/)
  })
})
