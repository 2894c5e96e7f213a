import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { startEmptyBrowser } from '@/core/testServer'
import { effectScope } from 'vue'
import { storage, StorageKeys } from '@/core/storage'
import type { ScanLoginStatus } from './authRepository'
import { SCAN_POLL_MS, useScanLogin, type ScanLoginDeps } from './useScanLogin'

const SESSION = { sid: 's1', secret: 'x', qrUrl: 'orvane://scan?sid=s1', expireAtMs: 0 }

function setup(statuses: (string | Promise<ScanLoginStatus>)[]) {
  let active = true
  const signedIn = vi.fn()
  const queue = [...statuses]
  const deps: ScanLoginDeps = {
    createSession: vi.fn(async () => ({ ...SESSION })),
    getStatus: vi.fn(async () => {
      const next = queue.length > 1 ? queue.shift() : queue[0]
      return typeof next === 'string' ? { sid: 's1', status: next, expireAtMs: 0 } : await (next as Promise<ScanLoginStatus>)
    }),
    exchange: vi.fn(async () => ({ result: { accessToken: 'at', refreshToken: 'rt', userSig: 'sig', imUserId: 'im' }, msg: '' })),
    saveLoginResult: vi.fn(),
    completeSignIn: vi.fn(async () => ({ userId: '1', avatar: '', name: '' })),
    qrDataUrl: vi.fn(async (text: string) => `data:image/png;base64,${text.length}`),
  }
  const scope = effectScope()
  const scan = scope.run(() => useScanLogin({ active: () => active, onSignedIn: signedIn, deps }))!
  return { scan, deps, signedIn, leave: () => (active = false), scope }
}

beforeEach(() => {
  vi.useFakeTimers()
  startEmptyBrowser()
})
afterEach(() => vi.useRealTimers())

describe('scan login', () => {
  it('shows the code and asks first 2000 ms after it appears', async () => {
    const { scan, deps } = setup(['created'])
    await scan.start()
    expect(scan.qrPicture.value).toMatch(/^data:image\/png/)
    expect(scan.status.value?.status).toBe('created')
    await vi.advanceTimersByTimeAsync(SCAN_POLL_MS - 1)
    expect(deps.getStatus).not.toHaveBeenCalled()
    await vi.advanceTimersByTimeAsync(1)
    expect(deps.getStatus).toHaveBeenCalledTimes(1)
  })

  it.each([
    ['cancelled', { ended: true, cancelled: true, expired: false }],
    ['expired', { ended: true, cancelled: false, expired: true }],
    ['consumed', { ended: false, cancelled: false, expired: false }],
  ])('"%s" stops the polling', async (value, flags) => {
    const { scan, deps } = setup(['created', value])
    await scan.start()
    await vi.advanceTimersByTimeAsync(SCAN_POLL_MS * 5)
    expect(deps.getStatus).toHaveBeenCalledTimes(2)
    expect({ ended: scan.ended.value, cancelled: scan.cancelled.value, expired: scan.expired.value }).toEqual(flags)
    expect(scan.qrPicture.value).not.toBe('')
  })

  it('an unknown status keeps polling and changes nothing else', async () => {
    const { scan, deps } = setup(['scanned'])
    await scan.start()
    await vi.advanceTimersByTimeAsync(SCAN_POLL_MS * 3)
    expect(deps.getStatus).toHaveBeenCalledTimes(3)
    expect(scan.ended.value).toBe(false)
  })

  it('exchanges a confirmation once and signs in with the scan grant', async () => {
    const { scan, deps, signedIn } = setup(['confirmed'])
    await scan.start()
    await vi.advanceTimersByTimeAsync(SCAN_POLL_MS * 4)
    expect(deps.exchange).toHaveBeenCalledTimes(1)
    expect(signedIn).toHaveBeenCalledTimes(1)
    expect(storage.get(StorageKeys.lastGrantType)).toBe('frontendScanLogin')
    expect(storage.get(StorageKeys.autoLoginEnabled)).toBe('0')
  })

  it('two overlapping polls that both answer "confirmed" lead to one exchange', async () => {
    let release: () => void = () => {}
    const slow = new Promise<ScanLoginStatus>((resolve) => (release = () => resolve({ sid: 's1', status: 'confirmed', expireAtMs: 0 })))
    const { scan, deps } = setup([slow])
    await scan.start()
    await vi.advanceTimersByTimeAsync(SCAN_POLL_MS * 2)
    expect(deps.getStatus).toHaveBeenCalledTimes(2)
    release()
    await vi.advanceTimersByTimeAsync(0)
    expect(deps.exchange).toHaveBeenCalledTimes(1)
  })

  it('a tab switch during a poll: no further poll and no exchange of the stale answer', async () => {
    let release: () => void = () => {}
    const slow = new Promise<ScanLoginStatus>((resolve) => (release = () => resolve({ sid: 's1', status: 'confirmed', expireAtMs: 0 })))
    const { scan, deps, leave } = setup([slow])
    await scan.start()
    await vi.advanceTimersByTimeAsync(SCAN_POLL_MS)
    leave()
    scan.reset()
    release()
    await vi.advanceTimersByTimeAsync(SCAN_POLL_MS * 3)
    expect(deps.getStatus).toHaveBeenCalledTimes(1)
    expect(deps.exchange).not.toHaveBeenCalled()
    expect(scan.session.value).toBeNull()
  })

  it('a failed chat login after confirmation shows its message and stops', async () => {
    const { scan, deps, signedIn } = setup(['confirmed'])
    vi.mocked(deps.completeSignIn).mockRejectedValue(new Error('聊天服务登录失败，请重新登录'))
    await scan.start()
    await vi.advanceTimersByTimeAsync(SCAN_POLL_MS * 3)
    expect(scan.error.value).toBe('聊天服务登录失败，请重新登录')
    expect(signedIn).not.toHaveBeenCalled()
    expect(deps.getStatus).toHaveBeenCalledTimes(1)
    expect(scan.busy.value).toBe(false)
  })

  it('a failed session creation shows the fallback text', async () => {
    const { scan, deps } = setup(['created'])
    vi.mocked(deps.createSession).mockRejectedValue('')
    await scan.start()
    expect(scan.error.value).toBe('扫码登录初始化失败')
    expect(scan.busy.value).toBe(false)
  })
})
