import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { initStorage, jsonListItems, resetStorageForTests, storage, StorageKeys, userScope } from './storage'
import { resetToastsForTests, toast } from './toast'
import { installFakeBridge, uninstallFakeBridge, useBrowserRuntimeForTests, type FakeBridge } from './shell/fake'

const flush = () => new Promise((resolve) => setTimeout(resolve, 0))

beforeEach(() => {
  resetStorageForTests()
  localStorage.clear()
})

afterEach(() => uninstallFakeBridge())

describe('StorageKeys', () => {
  it('holds the 64 shared keys, snake_case and unique', () => {
    const values = Object.values(StorageKeys)
    expect(values).toHaveLength(64)
    expect(new Set(values).size).toBe(64)
    expect(values.every((key) => /^[a-z0-9_]+$/.test(key))).toBe(true)
  })
})

describe('storage in a browser', () => {
  beforeEach(() => useBrowserRuntimeForTests())

  it('uses local storage and does nothing at init', async () => {
    await initStorage()
    storage.set('a', '1')
    expect(localStorage.getItem('a')).toBe('1')
    expect(storage.get('a')).toBe('1')
    storage.remove('a')
    expect(storage.get('a')).toBeNull()
  })

  it('removes by prefix, and nothing for an empty prefix', () => {
    storage.set('emoji_pack_cache_1_u', 'x')
    storage.set('emoji_pack_cache_2_u', 'y')
    storage.set('other', 'z')
    storage.removeByPrefix('')
    expect(storage.keys().sort()).toEqual(['emoji_pack_cache_1_u', 'emoji_pack_cache_2_u', 'other'])
    storage.removeByPrefix('emoji_pack_cache_')
    expect(storage.keys()).toEqual(['other'])
  })

  it.each([
    [{ active_user_id: ' 42 ', im_user_id: 'im9' }, '42'],
    [{ im_user_id: ' im9 ' }, 'im9'],
    [{ active_user_id: '  ' }, 'guest'],
    [{}, 'guest'],
  ])('user scope of %j is %s', (values, scope) => {
    for (const [key, value] of Object.entries(values)) storage.set(key, value)
    expect(userScope()).toBe(scope)
  })
})

describe('storage in the desktop shell', () => {
  let fake: FakeBridge

  beforeEach(() => {
    fake = installFakeBridge()
  })

  it('fills the cache once from the host, trimming keys and skipping blank ones', async () => {
    fake.handle('list_auth_storage_entries', () => [
      { key: ' access_token ', value: 'tok' },
      { key: '  ', value: 'lost' },
      { key: 'count', value: 3 },
    ])
    await Promise.all([initStorage(), initStorage()])
    await initStorage()
    expect(fake.callsOf('list_auth_storage_entries')).toHaveLength(1)
    expect(storage.get('access_token')).toBe('tok')
    expect(storage.get('count')).toBe('3')
    expect(storage.keys().sort()).toEqual(['access_token', 'count'])
  })

  it('writes through to the host without waiting, and never to local storage', async () => {
    fake.handle('list_auth_storage_entries', () => [])
    await initStorage()
    storage.set('k', 'v')
    storage.remove('gone')
    await flush()
    expect(fake.callsOf('set_auth_storage_value').map((c) => c.args)).toEqual([{ key: 'k', value: 'v' }])
    expect(fake.callsOf('remove_auth_storage_key').map((c) => c.args)).toEqual([{ key: 'gone' }])
    expect(localStorage.getItem('k')).toBeNull()
  })

  it('keeps the new value when the write-through fails', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {})
    fake.handle('list_auth_storage_entries', () => [])
    fake.fail('set_auth_storage_value', 'set kv failed: disk full')
    await initStorage()
    storage.set('k', 'v')
    await flush()
    warn.mockRestore()
    expect(storage.get('k')).toBe('v')
  })

  it('logs a failed write-through and tells the user once, without the value', async () => {
    resetToastsForTests()
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {})
    fake.handle('list_auth_storage_entries', () => [])
    fake.fail('set_auth_storage_value', 'set kv failed: disk full')
    fake.fail('remove_auth_storage_key', 'remove kv failed: disk full')
    await initStorage()
    storage.set(StorageKeys.accessToken, 'secret-token')
    storage.remove(StorageKeys.refreshToken)
    await flush()
    const logged = warn.mock.calls.map((call) => call.join(' '))
    warn.mockRestore()
    expect(logged).toHaveLength(2)
    expect(logged[0]).toContain('access_token')
    expect(logged[0]).toContain('disk full')
    expect(logged.join(' ')).not.toContain('secret-token')
    expect(toast.state.items.map((item) => item.kind)).toEqual(['warning'])
    resetToastsForTests()
  })

  it('starts empty but ready when the listing fails, and writes still reach the host', async () => {
    localStorage.setItem('stale', 'from-browser')
    fake.fail('list_auth_storage_entries', 'list kv failed: locked')
    await initStorage()
    expect(storage.keys()).toEqual([])
    expect(storage.get('stale')).toBeNull()
    storage.set('k', 'v')
    await flush()
    expect(fake.callsOf('set_auth_storage_value')).toHaveLength(1)
  })

  it('uses local storage until the cache is ready', () => {
    storage.set('early', '1')
    expect(localStorage.getItem('early')).toBe('1')
    expect(fake.callsOf('set_auth_storage_value')).toHaveLength(0)
  })
})

describe('stored JSON lists', () => {
  it.each([
    [null, []],
    ['', []],
    ['not json', []],
    ['{"a":1}', []],
    ['"[1]"', []],
    ['[1,{"u":"a"},null]', [1, { u: 'a' }, null]],
  ])('%j holds the items %j', (raw, expected) => {
    expect(jsonListItems(raw)).toEqual(expected)
  })
})
