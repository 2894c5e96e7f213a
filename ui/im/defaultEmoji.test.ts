import { beforeEach, describe, expect, it } from 'vitest'
import { resetStorageForTests, storage, StorageKeys } from '@/core/storage'
import { useBrowserRuntimeForTests } from '@/core/shell/fake'
import {
  defaultEmojiPlainText,
  loadDefaultEmojiIds,
  pushRecentDefaultEmoji,
  readDefaultEmojiIndex,
  readRecentDefaultEmojiIds,
  resetDefaultEmojiIdsForTests,
  splitDefaultEmojiText,
} from './defaultEmoji'

beforeEach(() => {
  useBrowserRuntimeForTests()
  resetStorageForTests()
  localStorage.clear()
  resetDefaultEmojiIdsForTests()
})

describe('default emoji text', () => {
  it.each([
    ['a[e:012]b', [{ type: 'text', value: 'a' }, { type: 'emoji', value: '012' }, { type: 'text', value: 'b' }]],
    ['[e:]x', [{ type: 'text', value: '[e:]x' }]],
    ['', [{ type: 'text', value: '' }]],
  ])('splits %j', (text, runs) => {
    expect(splitDefaultEmojiText(text)).toEqual(runs)
  })

  it.each([
    ['好[e:012]的', '好[表情]的'],
    ['[e:]和[e:a b]', '[表情]和[表情]'],
  ])('plain text of %j', (text, plain) => {
    expect(defaultEmojiPlainText(text)).toBe(plain)
  })
})

describe('the id list', () => {
  it('reads ids in file order and drops entries that are not pictures of the set', () => {
    expect(readDefaultEmojiIndex(['/emoji_default/72-72/001.png', 'x/72-72/0061.png', '72-72/../a.png', 5, 'other.png'])).toEqual(['001', '0061'])
  })

  it('reads the index once and keeps an empty list after a failure', async () => {
    let calls = 0
    const failing = (async () => {
      calls += 1
      return { ok: false, status: 404, json: async () => [] }
    }) as unknown as typeof fetch
    const [a, b] = await Promise.all([loadDefaultEmojiIds(failing), loadDefaultEmojiIds(failing)])
    expect([a, b, calls]).toEqual([[], [], 1])
    expect(await loadDefaultEmojiIds(failing)).toEqual([])
    expect(calls).toBe(1)
  })
})

describe('recent default emoji', () => {
  it('moves a used id to the front and keeps 24, scoped by the active user', () => {
    storage.set(StorageKeys.activeUserId, 'u1')
    for (let i = 1; i <= 24; i += 1) pushRecentDefaultEmoji(String(i).padStart(3, '0'))
    expect(pushRecentDefaultEmoji('022').slice(0, 3)).toEqual(['022', '024', '023'])
    const after = pushRecentDefaultEmoji('025')
    expect(after).toHaveLength(24)
    expect(after).not.toContain('001')
    expect(after.filter((id) => id === '022')).toHaveLength(1)
    expect(pushRecentDefaultEmoji('  ')).toEqual(after)
    storage.set(StorageKeys.activeUserId, 'u2')
    expect(readRecentDefaultEmojiIds()).toEqual([])
  })
})
