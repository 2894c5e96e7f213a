import { beforeEach, describe, expect, it, vi } from 'vitest'
import { ACCOUNT_DIRECTORY_KEY } from '@/core/accountDirectory'
import { installFakeBridge, useBrowserRuntimeForTests } from '@/core/shell/fake'
import { resetStorageForTests, storage, StorageKeys } from '@/core/storage'
import { authRepository } from './authRepository'
import { completeSignIn, IM_LOGIN_FAILED_ERROR, INCOMPLETE_LOGIN_ERROR, readCachedUserInfo, refreshUserInfoCacheAndBroadcast } from './session'
import { USER_PROFILE_UPDATED_EVENT } from '@/core/events'

const USER = { id: 42, imUserId: 'im-42', nickname: '小明', avatar: 'https://a.test/1.png' }

function storeTokens() {
  storage.set(StorageKeys.accessToken, 'at')
  storage.set(StorageKeys.refreshToken, 'rt')
  storage.set(StorageKeys.userSig, 'sig')
  storage.set(StorageKeys.lastGrantType, 'frontendPassword')
}

function deps(overrides: Partial<Parameters<typeof completeSignIn>[1]> = {}) {
  return {
    loadUser: vi.fn(async () => ({ ...USER })),
    imLogin: vi.fn(async () => true),
    logout: vi.fn(async () => {
      for (const key of [StorageKeys.accessToken, StorageKeys.refreshToken, StorageKeys.userSig, StorageKeys.imUserId, StorageKeys.userInfoCache, StorageKeys.activeUserId]) storage.remove(key)
      return true
    }),
    ...overrides,
  }
}

beforeEach(() => {
  useBrowserRuntimeForTests()
  resetStorageForTests()
  localStorage.clear()
  storeTokens()
})

describe('completing a sign-in', () => {
  it('stores the user, logs the chat service in and records the account', async () => {
    const d = deps()
    const profile = await completeSignIn({ accessToken: 'at', refreshToken: 'rt', userSig: ' sig ' }, d)
    expect(profile).toEqual({ userId: '42', avatar: 'https://a.test/1.png', name: '小明' })
    expect(d.imLogin).toHaveBeenCalledWith('im-42', 'sig')
    expect(storage.get(StorageKeys.activeUserId)).toBe('42')
    expect(JSON.parse(storage.get(ACCOUNT_DIRECTORY_KEY) ?? '[]')[0]).toMatchObject({ id: '42', imUserId: 'im-42', grantType: 'frontendPassword' })
  })

  it('prefers the chat user id of the login answer', async () => {
    const d = deps()
    await completeSignIn({ accessToken: 'at', refreshToken: 'rt', userSig: 'sig', imUserId: 'im-answer' }, d)
    expect(d.imLogin).toHaveBeenCalledWith('im-answer', 'sig')
  })

  it.each([
    ['no user signature', { userSig: undefined }, {}, INCOMPLETE_LOGIN_ERROR],
    ['no chat user id anywhere', { userSig: 'sig' }, { loadUser: vi.fn(async () => ({ nickname: 'x' })) }, INCOMPLETE_LOGIN_ERROR],
    ['a refused chat login', { userSig: 'sig' }, { imLogin: vi.fn(async () => false) }, IM_LOGIN_FAILED_ERROR],
    ['a failed user reload', { userSig: 'sig' }, { loadUser: vi.fn(async () => Promise.reject(new Error('获取用户信息失败'))) }, '获取用户信息失败'],
  ])('%s clears the session and fails', async (_name, result, override, message) => {
    const d = deps(override)
    await expect(completeSignIn({ accessToken: 'at', refreshToken: 'rt', ...result }, d)).rejects.toThrow(message)
    expect(d.logout).toHaveBeenCalledTimes(1)
    expect(storage.get(StorageKeys.accessToken)).toBeNull()
    expect(storage.get(ACCOUNT_DIRECTORY_KEY)).toBeNull()
  })
})

describe('user record announcements', () => {
  it('announces the reloaded record in the window and to every window on the desktop', async () => {
    const bridge = installFakeBridge()
    vi.spyOn(authRepository, 'getUserInfoWithAutoRefresh').mockResolvedValue({ id: 1 })
    const seen: unknown[] = []
    window.addEventListener(USER_PROFILE_UPDATED_EVENT, (event) => seen.push((event as CustomEvent).detail), { once: true })
    expect(await refreshUserInfoCacheAndBroadcast()).toEqual({ id: 1 })
    expect(seen).toEqual([{ userInfo: { id: 1 } }])
    expect(bridge.callsOf('plugin:event|emit')[0].args).toEqual({ event: USER_PROFILE_UPDATED_EVENT, payload: { userInfo: { id: 1 } } })
  })

  it('announces an empty detail and keeps the cache when the reload fails', async () => {
    storage.set(StorageKeys.userInfoCache, '{"id":1}')
    vi.spyOn(authRepository, 'getUserInfoWithAutoRefresh').mockRejectedValue(new Error('down'))
    const seen: unknown[] = []
    window.addEventListener(USER_PROFILE_UPDATED_EVENT, (event) => seen.push((event as CustomEvent).detail), { once: true })
    expect(await refreshUserInfoCacheAndBroadcast()).toBeNull()
    expect(seen).toEqual([{}])
    expect(storage.get(StorageKeys.userInfoCache)).toBe('{"id":1}')
  })
})

describe('the cached own record', () => {
  it.each([
    [null, null],
    ['not json', null],
    ['[1,2]', null],
    ['"text"', null],
    ['null', null],
    ['{"id":42,"nickname":"小明"}', { id: 42, nickname: '小明' }],
  ])('stored text %j reads as %j', (text, expected) => {
    if (text === null) storage.remove(StorageKeys.userInfoCache)
    else storage.set(StorageKeys.userInfoCache, text)
    expect(readCachedUserInfo()).toEqual(expected)
  })
})
