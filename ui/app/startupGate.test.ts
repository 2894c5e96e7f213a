import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { ACCOUNT_DIRECTORY_KEY } from '@/core/accountDirectory'
import { useBrowserRuntimeForTests } from '@/core/shell/fake'
import { cancelImRetry, imRetryPending, runStartupGate, type StartupGateDeps } from './startupGate'
import { resetStorageForTests, storage, StorageKeys } from '@/core/storage'

type Stored = Partial<Record<string, string>>

const FULL: Stored = {
  [StorageKeys.accessToken]: 'at',
  [StorageKeys.refreshToken]: 'rt',
  [StorageKeys.userSig]: 'sig',
  [StorageKeys.imUserId]: 'im-1',
  [StorageKeys.lastGrantType]: 'frontendPassword',
  [StorageKeys.autoLoginEnabled]: '1',
  [StorageKeys.autoLoginUserId]: '42',
  [StorageKeys.activeUserId]: '42',
}

const USER = { id: '42', imUserId: 'im-1', nickname: '小明' }

function makeDeps(overrides: Partial<StartupGateDeps> = {}) {
  const deps = {
    platform: vi.fn(() => 'macos' as const),
    lineAvailable: vi.fn(() => true),
    probeLines: vi.fn(async () => null),
    loadBootstrapConfig: vi.fn(async () => true),
    isDefaultAppInstance: vi.fn(async () => true),
    reloadUser: vi.fn(async () => ({ ...USER })),
    imInit: vi.fn(async () => true),
    imLogin: vi.fn(async () => true),
    imLogout: vi.fn(async () => {}),
    imLoggedIn: vi.fn(() => false),
    ensureImSession: vi.fn(async () => false),
    onImLoginCompleted: vi.fn(() => {}),
    logout: vi.fn(async () => {
      for (const key of Object.keys(FULL)) storage.remove(key)
      return true
    }),
    isOnline: vi.fn(() => true),
    sleep: vi.fn(async () => {}),
    ...overrides,
  }
  return deps
}

function store(values: Stored): void {
  for (const [key, value] of Object.entries(values)) if (value !== undefined) storage.set(key, value)
}

beforeEach(() => {
  useBrowserRuntimeForTests()
  resetStorageForTests()
  localStorage.clear()
})

afterEach(() => {
  cancelImRetry()
  vi.useRealTimers()
})

describe('automatic sign-in rules', () => {
  const cases: { name: string; stored: Stored; platform: 'macos' | 'web'; defaultInstance: boolean; outcome: 'home' | 'login' }[] = [
    { name: 'desktop, complete session with auto sign-in ticked', stored: FULL, platform: 'macos', defaultInstance: true, outcome: 'home' },
    { name: 'desktop, second app instance', stored: FULL, platform: 'macos', defaultInstance: false, outcome: 'login' },
    { name: 'desktop, auto sign-in user differs from the active user', stored: { ...FULL, [StorageKeys.autoLoginUserId]: '43' }, platform: 'macos', defaultInstance: true, outcome: 'login' },
    { name: 'desktop, auto sign-in off', stored: { ...FULL, [StorageKeys.autoLoginEnabled]: '0' }, platform: 'macos', defaultInstance: true, outcome: 'login' },
    { name: 'desktop, scan grant', stored: { ...FULL, [StorageKeys.lastGrantType]: 'frontendScanLogin' }, platform: 'macos', defaultInstance: true, outcome: 'login' },
    { name: 'desktop, SMS grant', stored: { ...FULL, [StorageKeys.lastGrantType]: 'frontendSms' }, platform: 'macos', defaultInstance: true, outcome: 'login' },
    { name: 'desktop, empty grant', stored: { ...FULL, [StorageKeys.lastGrantType]: undefined }, platform: 'macos', defaultInstance: true, outcome: 'home' },
    { name: 'desktop, no chat user id stored', stored: { ...FULL, [StorageKeys.imUserId]: undefined }, platform: 'macos', defaultInstance: true, outcome: 'login' },
    { name: 'browser, scan grant with refresh token and signature', stored: { ...FULL, [StorageKeys.lastGrantType]: 'frontendScanLogin', [StorageKeys.autoLoginEnabled]: '0' }, platform: 'web', defaultInstance: true, outcome: 'home' },
    { name: 'browser, no signature', stored: { ...FULL, [StorageKeys.userSig]: undefined }, platform: 'web', defaultInstance: true, outcome: 'login' },
    { name: 'nothing stored', stored: {}, platform: 'macos', defaultInstance: true, outcome: 'login' },
  ]

  it.each(cases)('$name -> $outcome', async ({ stored, platform, defaultInstance, outcome }) => {
    store(stored)
    storage.set(ACCOUNT_DIRECTORY_KEY, '[]')
    const deps = makeDeps({ platform: vi.fn(() => platform), isDefaultAppInstance: vi.fn(async () => defaultInstance) })
    expect(await runStartupGate(() => {}, async () => false, deps)).toBe(outcome)
    const anythingStored = Object.keys(stored).length > 0
    if (outcome === 'home') {
      expect(deps.imLogin).toHaveBeenCalledWith('im-1', stored[StorageKeys.userSig])
      expect(deps.logout).not.toHaveBeenCalled()
      expect(storage.get(StorageKeys.userInfoCache)).toBe(JSON.stringify(USER))
      expect(JSON.parse(storage.get(ACCOUNT_DIRECTORY_KEY) ?? '[]')[0]?.id).toBe('42')
    } else {
      expect(deps.imLogin).not.toHaveBeenCalled()
      expect(deps.logout).toHaveBeenCalledTimes(anythingStored ? 1 : 0)
      expect(deps.imLogout).toHaveBeenCalledTimes(anythingStored ? 1 : 0)
      expect(storage.get(ACCOUNT_DIRECTORY_KEY)).toBeNull()
    }
  })
})

describe('lines and configuration', () => {
  it('asks again while no line answers; a declined prompt ends at login with the session untouched', async () => {
    store(FULL)
    const deps = makeDeps({ lineAvailable: vi.fn(() => false) })
    const ask = vi.fn().mockResolvedValueOnce(true).mockResolvedValueOnce(false)
    const hints: string[] = []
    expect(await runStartupGate((text) => hints.push(text), ask, deps)).toBe('login')
    expect(ask).toHaveBeenCalledTimes(2)
    expect(deps.probeLines).toHaveBeenCalledTimes(2)
    expect(hints).toEqual(['正在探测可用线路...', '正在重试网络线路...'])
    expect(deps.logout).not.toHaveBeenCalled()
    expect(storage.get(StorageKeys.accessToken)).toBe('at')
  })

  it('tries the bootstrap configuration three times, 350 ms apart, then keeps the session and ends at login', async () => {
    store(FULL)
    const deps = makeDeps({ loadBootstrapConfig: vi.fn(async () => false) })
    expect(await runStartupGate(() => {}, async () => false, deps)).toBe('login')
    expect(deps.loadBootstrapConfig).toHaveBeenCalledTimes(3)
    expect(vi.mocked(deps.sleep).mock.calls).toEqual([[350], [350]])
    expect(deps.logout).not.toHaveBeenCalled()
  })

  it('succeeds on the second bootstrap attempt', async () => {
    store(FULL)
    const deps = makeDeps({ loadBootstrapConfig: vi.fn().mockResolvedValueOnce(false).mockResolvedValueOnce(true) })
    expect(await runStartupGate(() => {}, async () => false, deps)).toBe('home')
  })
})

describe('user reload and chat login', () => {
  it('a chat login refused while online ends the session', async () => {
    store(FULL)
    const deps = makeDeps({ imLogin: vi.fn(async () => false) })
    expect(await runStartupGate(() => {}, async () => false, deps)).toBe('login')
    expect(deps.logout).toHaveBeenCalledTimes(1)
  })

  it('a chat login refused while offline opens home from the cached user and retries', async () => {
    store(FULL)
    const deps = makeDeps({ imLogin: vi.fn(async () => false), isOnline: vi.fn(() => false) })
    expect(await runStartupGate(() => {}, async () => false, deps)).toBe('home')
    expect(deps.logout).not.toHaveBeenCalled()
    expect(imRetryPending()).toBe(true)
  })

  it('a failed reload without a cached user ends at login and keeps the tokens', async () => {
    store(FULL)
    const deps = makeDeps({ reloadUser: vi.fn(async () => Promise.reject(new Error('Network Error'))) })
    expect(await runStartupGate(() => {}, async () => false, deps)).toBe('login')
    expect(deps.logout).not.toHaveBeenCalled()
    expect(storage.get(StorageKeys.refreshToken)).toBe('rt')
  })

  it('a reload that cleared the tokens (refused refresh) ends the session', async () => {
    store(FULL)
    storage.set(StorageKeys.userInfoCache, JSON.stringify(USER))
    const deps = makeDeps({
      reloadUser: vi.fn(async () => {
        storage.remove(StorageKeys.accessToken)
        storage.remove(StorageKeys.refreshToken)
        throw new Error('Unauthorized')
      }),
    })
    expect(await runStartupGate(() => {}, async () => false, deps)).toBe('login')
    expect(deps.logout).toHaveBeenCalledTimes(1)
  })

  it('retries the chat service after 5, 15, 30, 60 and then every 120 s until it is logged in', async () => {
    vi.useFakeTimers()
    store(FULL)
    storage.set(StorageKeys.userInfoCache, JSON.stringify(USER))
    const ensure = vi.fn(async () => ensure.mock.calls.length >= 6)
    const deps = makeDeps({ reloadUser: vi.fn(async () => Promise.reject(new Error('Network Error'))), imLogin: vi.fn(async () => false), ensureImSession: ensure })
    expect(await runStartupGate(() => {}, async () => false, deps)).toBe('home')
    const fireTimes: number[] = []
    const start = Date.now()
    ensure.mockImplementation(async () => {
      fireTimes.push((Date.now() - start) / 1000)
      return fireTimes.length >= 6
    })
    await vi.advanceTimersByTimeAsync(1000 * (5 + 15 + 30 + 60 + 120 + 120 + 500))
    expect(fireTimes).toEqual([5, 20, 50, 110, 230, 350])
    expect(imRetryPending()).toBe(false)
    // The chat login that finally succeeded reads the account's notification settings.
    expect(deps.onImLoginCompleted).toHaveBeenCalledTimes(1)
  })

  it('stops retrying once the tokens are gone', async () => {
    vi.useFakeTimers()
    store(FULL)
    storage.set(StorageKeys.userInfoCache, JSON.stringify(USER))
    const deps = makeDeps({ reloadUser: vi.fn(async () => Promise.reject(new Error('x'))), imLogin: vi.fn(async () => false) })
    await runStartupGate(() => {}, async () => false, deps)
    storage.remove(StorageKeys.accessToken)
    await vi.advanceTimersByTimeAsync(10_000)
    expect(deps.ensureImSession).not.toHaveBeenCalled()
    expect(imRetryPending()).toBe(false)
  })
})
