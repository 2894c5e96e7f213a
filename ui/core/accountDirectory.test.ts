import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import {
  ACCOUNT_DIRECTORY_KEY,
  activateStoredAccount,
  clearAccountDirectory,
  detachActiveForAdditionalLogin,
  discardActiveAccountRecord,
  listStoredAccounts,
  recordCurrentAccount,
  removeStoredAccount,
  storedAccountDisplayName,
  storedAccountSubtitle,
  type StoredAccount,
} from './accountDirectory'
import { prepareAdditionalLogin, registerAccountSessionServices, resetAccountSessionServicesForTests, switchToStoredAccount } from './accountSession'
import { currentSessionEpoch, resetHttpForTests, setHttpTransport } from './http'
import { runtimeSecretConfig } from './runtimeConfig'
import { resetStorageForTests, storage, StorageKeys } from './storage'
import { uninstallFakeBridge, useBrowserRuntimeForTests } from './shell/fake'

function account(id: string, extra: Partial<StoredAccount> = {}): StoredAccount {
  return {
    id,
    accessToken: `at-${id}`,
    refreshToken: `rt-${id}`,
    userSig: `sig-${id}`,
    imUserId: `im-${id}`,
    grantType: 'frontendPassword',
    profile: { nickname: `nick-${id}`, username: `user-${id}`, phone: '', avatar: '' },
    ...extra,
  }
}

function signInAs(id: string): void {
  storage.set(StorageKeys.accessToken, `at-${id}`)
  storage.set(StorageKeys.refreshToken, `rt-${id}`)
  storage.set(StorageKeys.userSig, `sig-${id}`)
  storage.set(StorageKeys.imUserId, `im-${id}`)
  storage.set(StorageKeys.activeUserId, id)
  storage.set(StorageKeys.lastGrantType, 'frontendPassword')
}

function directory(): StoredAccount[] {
  return JSON.parse(storage.get(ACCOUNT_DIRECTORY_KEY) ?? '[]') as StoredAccount[]
}

beforeEach(() => {
  useBrowserRuntimeForTests()
  resetStorageForTests()
  localStorage.clear()
  resetHttpForTests()
  resetAccountSessionServicesForTests()
  runtimeSecretConfig.useConfigForTests({ baseUrls: ['http://x.test'] })
})

afterEach(() => {
  uninstallFakeBridge()
  resetHttpForTests()
})

describe('account directory', () => {
  it('records the signed-in user first, once per id, reading the user record leniently', () => {
    signInAs('1')
    recordCurrentAccount({ userId: '1', nickName: 'Ann', phonenumber: '138', avatarUrl: 'a.png' })
    signInAs('2')
    recordCurrentAccount({ user_id: 2, username: 'bob' })
    signInAs('1')
    recordCurrentAccount({ id: '1', nickname: 'Ann 2' })
    const entries = directory()
    expect(entries.map((e) => e.id)).toEqual(['1', '2'])
    expect(entries[0].profile.nickname).toBe('Ann 2')
    expect(entries[1]).toMatchObject({ imUserId: 'im-2', profile: { username: 'bob' } })
  })

  it.each([
    ['no user id', {}, StorageKeys.activeUserId],
    ['no signature', { id: '5' }, StorageKeys.userSig],
    ['no chat user id anywhere', { id: '5' }, StorageKeys.imUserId],
  ])('records nothing with %s', (_name, user, missingKey) => {
    signInAs('5')
    storage.remove(missingKey)
    recordCurrentAccount(user)
    expect(storage.get(ACCOUNT_DIRECTORY_KEY)).toBeNull()
  })

  it('takes the chat user id from the record when none is stored', () => {
    signInAs('5')
    storage.remove(StorageKeys.imUserId)
    recordCurrentAccount({ id: '5', imUserID: 'chat-5' })
    expect(directory()[0].imUserId).toBe('chat-5')
  })

  it('drops incomplete entries and reads unreadable JSON as empty', () => {
    storage.set(ACCOUNT_DIRECTORY_KEY, JSON.stringify([account('1'), { ...account('2'), userSig: '' }, 'junk', account('1')]))
    expect(listStoredAccounts().map((a) => a.id)).toEqual(['1'])
    storage.set(ACCOUNT_DIRECTORY_KEY, '{not json')
    expect(listStoredAccounts()).toEqual([])
  })

  it('brings the active entry up to date when listing', () => {
    storage.set(ACCOUNT_DIRECTORY_KEY, JSON.stringify([account('1')]))
    signInAs('1')
    storage.set(StorageKeys.accessToken, 'fresh')
    storage.set(StorageKeys.userSig, '')
    expect(listStoredAccounts()[0]).toMatchObject({ accessToken: 'fresh', userSig: 'sig-1' })
  })

  it('activates a stored account and fails for an unknown id without changing anything', () => {
    storage.set(ACCOUNT_DIRECTORY_KEY, JSON.stringify([account('1', { grantType: '' }), account('2')]))
    storage.set(StorageKeys.lastGrantType, 'frontendSms')
    storage.set(StorageKeys.userInfoCache, '{}')
    activateStoredAccount(' 1 ')
    expect(storage.get(StorageKeys.accessToken)).toBe('at-1')
    expect(storage.get(StorageKeys.activeUserId)).toBe('1')
    expect(storage.get(StorageKeys.lastGrantType)).toBeNull()
    expect(storage.get(StorageKeys.userInfoCache)).toBeNull()
    const before = JSON.stringify(localStorage)
    expect(() => activateStoredAccount('9')).toThrow('账号不存在或凭据不完整')
    expect(JSON.stringify(localStorage)).toBe(before)
  })

  it('removes entries but never the active one; discard removes the active one; an empty directory drops its key', () => {
    storage.set(ACCOUNT_DIRECTORY_KEY, JSON.stringify([account('1'), account('2')]))
    signInAs('1')
    removeStoredAccount('1')
    removeStoredAccount(' ')
    expect(directory()).toHaveLength(2)
    removeStoredAccount('2')
    expect(directory().map((a) => a.id)).toEqual(['1'])
    discardActiveAccountRecord()
    expect(storage.get(ACCOUNT_DIRECTORY_KEY)).toBeNull()
  })

  it('detaches the active account for another sign-in, keeping it stored', () => {
    storage.set(ACCOUNT_DIRECTORY_KEY, JSON.stringify([account('1')]))
    signInAs('1')
    storage.set(StorageKeys.accessToken, 'latest')
    detachActiveForAdditionalLogin()
    expect(directory()[0].accessToken).toBe('latest')
    for (const key of [StorageKeys.accessToken, StorageKeys.refreshToken, StorageKeys.userSig, StorageKeys.activeUserId]) {
      expect(storage.get(key)).toBeNull()
    }
    clearAccountDirectory()
    expect(storage.get(ACCOUNT_DIRECTORY_KEY)).toBeNull()
  })

  it.each([
    [account('7'), 'nick-7', 'user-7'],
    [account('7', { profile: { nickname: '', username: '', phone: '139', avatar: '' } }), '账号 7', '139'],
    [account('7', { profile: { nickname: '', username: '', phone: '', avatar: '' } }), '账号 7', 'ID 7'],
  ])('names an entry for display', (entry, name, subtitle) => {
    expect(storedAccountDisplayName(entry)).toBe(name)
    expect(storedAccountSubtitle(entry)).toBe(subtitle)
  })
})

describe('switchToStoredAccount', () => {
  type Behaviour = 'ok' | 'reload-fails' | 'im-fails'

  function services(behaviour: Record<string, Behaviour>) {
    const imLogout = vi.fn(async () => {})
    const imLogin = vi.fn(async (imUserId: string) => behaviour[imUserId.replace('im-', '')] !== 'im-fails')
    registerAccountSessionServices({
      imLogout,
      imLogin,
      reloadUser: async () => {
        const id = storage.get(StorageKeys.activeUserId) as string
        if (behaviour[id] === 'reload-fails') throw new Error(`  reload of ${id} failed `)
        return { id, nickname: `n${id}` }
      },
    })
    return { imLogin, imLogout }
  }

  beforeEach(() => {
    storage.set(ACCOUNT_DIRECTORY_KEY, JSON.stringify([account('1'), account('2')]))
    signInAs('1')
    // The renewal in the chat-login retry talks to the network: refuse it here.
    setHttpTransport(async () => ({ status: 401, headers: {}, bodyText: '{"code":401}' }))
  })

  it.each([
    ['the target works', { '1': 'ok', '2': 'ok' }, '2', undefined, { status: 'switched' }, '2'],
    ['the target fails to reload, the fallback works', { '1': 'ok', '2': 'reload-fails' }, '2', undefined, { status: 'restored', message: 'reload of 2 failed' }, '1'],
    ['the chat login of the target fails', { '1': 'ok', '2': 'im-fails' }, '2', undefined, { status: 'restored', message: '聊天服务登录失败，请重新登录' }, '1'],
    ['both fail', { '1': 'reload-fails', '2': 'reload-fails' }, '2', undefined, { status: 'login', message: 'reload of 2 failed' }, null],
    ['the fallback is the target itself', { '2': 'reload-fails' }, '2', '2', { status: 'login', message: 'reload of 2 failed' }, null],
    ['there is no fallback', { '2': 'reload-fails' }, '2', '', { status: 'login', message: 'reload of 2 failed' }, null],
    ['the target is unknown', { '1': 'ok' }, '9', undefined, { status: 'restored', message: '账号不存在或凭据不完整' }, '1'],
  ] as const)('%s', async (_name, behaviour, target, fallback, outcome, activeAfter) => {
    const calls = services(behaviour as Record<string, Behaviour>)
    const epoch = currentSessionEpoch()
    const result = fallback === undefined ? await switchToStoredAccount(target) : await switchToStoredAccount(target, fallback)
    expect(result).toEqual(outcome)
    expect(storage.get(StorageKeys.activeUserId)).toBe(activeAfter)
    expect(currentSessionEpoch()).toBeGreaterThan(epoch)
    expect(calls.imLogout).toHaveBeenCalled()
    if (activeAfter === null) {
      expect(storage.get(StorageKeys.accessToken)).toBeNull()
      expect(storage.get(StorageKeys.userSig)).toBeNull()
    } else {
      expect(storage.get(StorageKeys.accessToken)).toBe(`at-${activeAfter}`)
      expect(JSON.parse(storage.get(StorageKeys.userInfoCache) as string).id).toBe(activeAfter)
      expect(directory()[0].id).toBe(activeAfter)
    }
  })

  it('logs the chat service in again after a successful credential renewal', async () => {
    let attempts = 0
    registerAccountSessionServices({
      reloadUser: async () => ({ id: '2' }),
      imLogin: async (_id, sig) => {
        attempts += 1
        return sig === 'sig-new'
      },
    })
    setHttpTransport(async () => ({
      status: 200,
      headers: {},
      bodyText: JSON.stringify({ code: 200, data: { access_token: 'at-new', user_sig: 'sig-new', im_user_id: 'im-2' } }),
    }))
    runtimeSecretConfig.useConfigForTests({ baseUrls: ['http://x.test'], rsaPublicKeyBase64: (await import('../../standin/crypto')).generateKeyPair().publicKeyBase64 })
    expect(await switchToStoredAccount('2')).toEqual({ status: 'switched' })
    expect(attempts).toBe(2)
    expect(storage.get(StorageKeys.accessToken)).toBe('at-new')
  })

  it('prepares an additional sign-in: ends the session, logs the chat out, keeps the account', async () => {
    const calls = services({})
    const epoch = currentSessionEpoch()
    await prepareAdditionalLogin()
    expect(currentSessionEpoch()).toBe(epoch + 1)
    expect(calls.imLogout).toHaveBeenCalledTimes(1)
    expect(storage.get(StorageKeys.accessToken)).toBeNull()
    expect(directory().map((a) => a.id)).toEqual(['1', '2'])
  })
})
