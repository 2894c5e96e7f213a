import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { installFakeBridge, uninstallFakeBridge, type FakeBridge } from '@/core/shell/fake'
import { resetStorageForTests, storage, StorageKeys } from '@/core/storage'
import { youthModeRepository } from './youthModeRepository'
import { heartbeatDelayMs, youthModeStore } from './youthModeStore'
import { defaultYouthStatus, type YouthModeStatus } from './youthModeStatus'

const on = (extra: Partial<YouthModeStatus> = {}): YouthModeStatus => ({ ...defaultYouthStatus(), enabled: true, passwordSet: true, remainingSeconds: 1800, ...extra })

let visibility: DocumentVisibilityState = 'visible'
function setVisibility(next: DocumentVisibilityState): void {
  visibility = next
  document.dispatchEvent(new Event('visibilitychange'))
}

beforeEach(() => {
  vi.useFakeTimers()
  visibility = 'visible'
  vi.spyOn(document, 'visibilityState', 'get').mockImplementation(() => visibility)
  resetStorageForTests()
  localStorage.clear()
})

afterEach(() => {
  youthModeStore.reset()
  vi.useRealTimers()
  vi.restoreAllMocks()
  uninstallFakeBridge()
})

describe('the heartbeat delay', () => {
  it.each([
    ['25 s left', on({ remainingSeconds: 25 }), true, 26_000],
    ['0 s left, not yet locked', on({ remainingSeconds: 0 }), true, 2_000],
    ['59 s left', on({ remainingSeconds: 59 }), true, 60_000],
    ['plenty left', on({ remainingSeconds: 600 }), true, 60_000],
    ['locked: checks once a minute', on({ remainingSeconds: 0, lockReason: 'dailyLimit' }), true, 60_000],
    ['hidden page', on({ remainingSeconds: 25 }), false, null],
    ['mode off', { ...defaultYouthStatus(), remainingSeconds: 25 }, true, null],
  ])('%s', (_name, status, visible, expected) => {
    expect(heartbeatDelayMs(status, true, visible)).toBe(expected)
  })

  it('has nothing to pace before the first load', () => {
    expect(heartbeatDelayMs(on(), false, true)).toBeNull()
  })
})

describe('the youth-mode store', () => {
  it('reports the counted seconds after 26 s with 25 s left and locks on the answer', async () => {
    vi.spyOn(youthModeRepository, 'status').mockResolvedValue(on({ remainingSeconds: 25 }))
    const heartbeat = vi.spyOn(youthModeRepository, 'heartbeat').mockResolvedValue(on({ remainingSeconds: 0, lockReason: 'dailyLimit' }))
    await youthModeStore.start()
    await vi.advanceTimersByTimeAsync(25_999)
    expect(heartbeat).not.toHaveBeenCalled()
    await vi.advanceTimersByTimeAsync(1)
    expect(heartbeat).toHaveBeenCalledWith(26)
    expect(youthModeStore.locked.value).toBe(true)
  })

  it('sends one final beat of at most 90 s when hidden, nothing while hidden, and reloads when shown', async () => {
    const status = vi.spyOn(youthModeRepository, 'status').mockResolvedValue(on())
    const heartbeat = vi.spyOn(youthModeRepository, 'heartbeat').mockResolvedValue(on())
    await youthModeStore.start()
    // 59 s of use, then the window hides for an hour.
    await vi.advanceTimersByTimeAsync(59_000)
    setVisibility('hidden')
    await vi.advanceTimersByTimeAsync(0)
    expect(heartbeat).toHaveBeenCalledTimes(1)
    expect(heartbeat).toHaveBeenLastCalledWith(59)
    await vi.advanceTimersByTimeAsync(3_600_000)
    expect(heartbeat).toHaveBeenCalledTimes(1)
    expect(status).toHaveBeenCalledTimes(1)
    setVisibility('visible')
    await vi.advanceTimersByTimeAsync(0)
    expect(status).toHaveBeenCalledTimes(2)
    // The hidden hour is never counted: the next beat reports only the minute since becoming visible.
    await vi.advanceTimersByTimeAsync(60_000)
    expect(heartbeat).toHaveBeenLastCalledWith(60)
  })

  it('clamps a long gap to 90 s', async () => {
    vi.spyOn(youthModeRepository, 'status').mockResolvedValue(on())
    const heartbeat = vi.spyOn(youthModeRepository, 'heartbeat').mockResolvedValue(on())
    await youthModeStore.start()
    // The machine slept: the clock jumps without the timer firing.
    vi.setSystemTime(Date.now() + 10 * 60_000)
    setVisibility('hidden')
    await vi.advanceTimersByTimeAsync(0)
    expect(heartbeat).toHaveBeenCalledWith(90)
  })

  it('drops an answer that lands after reset', async () => {
    let answer: (status: YouthModeStatus) => void = () => {}
    vi.spyOn(youthModeRepository, 'status').mockImplementation(() => new Promise((resolve) => (answer = resolve)))
    const started = youthModeStore.start()
    youthModeStore.reset()
    answer(on({ lockReason: 'curfew' }))
    await started
    expect(youthModeStore.loaded).toBe(false)
    expect(youthModeStore.locked.value).toBe(false)
    expect(youthModeStore.restricted.value).toBe(false)
  })

  it('tries a failed first status read again with back-off until the state is known', async () => {
    const status = vi
      .spyOn(youthModeRepository, 'status')
      .mockRejectedValueOnce(new Error('timeout'))
      .mockRejectedValueOnce(new Error('offline'))
      .mockResolvedValue(on({ lockReason: 'curfew' }))
    const started = youthModeStore.start()
    await vi.advanceTimersByTimeAsync(0)
    expect(youthModeStore.loaded).toBe(false)
    await vi.advanceTimersByTimeAsync(2_000)
    expect(status).toHaveBeenCalledTimes(2)
    await vi.advanceTimersByTimeAsync(3_999)
    expect(status).toHaveBeenCalledTimes(2)
    await vi.advanceTimersByTimeAsync(1)
    await expect(started).resolves.toMatchObject({ enabled: true })
    expect(youthModeStore.locked.value).toBe(true)
  })

  it('stops trying when the account leaves', async () => {
    const status = vi.spyOn(youthModeRepository, 'status').mockRejectedValue(new Error('offline'))
    const started = youthModeStore.start()
    const outcome = started.then(() => 'known', () => 'stopped')
    await vi.advanceTimersByTimeAsync(2_000)
    youthModeStore.reset()
    expect(await outcome).toBe('stopped')
    await vi.advanceTimersByTimeAsync(120_000)
    expect(status).toHaveBeenCalledTimes(2)
  })

  it('reschedules after a failed heartbeat', async () => {
    vi.spyOn(youthModeRepository, 'status').mockResolvedValue(on())
    const heartbeat = vi.spyOn(youthModeRepository, 'heartbeat').mockRejectedValueOnce(new Error('offline')).mockResolvedValue(on())
    await youthModeStore.start()
    await vi.advanceTimersByTimeAsync(60_000)
    expect(heartbeat).toHaveBeenCalledTimes(1)
    await vi.advanceTimersByTimeAsync(60_000)
    expect(heartbeat).toHaveBeenCalledTimes(2)
  })

  it('announces enabled on the first load and on every change only', async () => {
    const bridge: FakeBridge = installFakeBridge()
    const status = vi.spyOn(youthModeRepository, 'status').mockResolvedValue(defaultYouthStatus())
    await youthModeStore.start()
    await youthModeStore.load()
    status.mockResolvedValue(on())
    await youthModeStore.load()
    const emitted = bridge.calls.filter((call) => JSON.stringify(call.args ?? {}).includes('bv:minor-mode-status'))
    expect(emitted.map((call) => (call.args as { payload?: { enabled?: boolean } }).payload?.enabled)).toEqual([false, true])
  })
})

describe('prompt memory', () => {
  beforeEach(() => storage.set(StorageKeys.imUserId, 'im_a'))

  it('shows the daily invitation once per local day and chat user, never while on', async () => {
    vi.setSystemTime(new Date(2026, 2, 7, 23, 50))
    const status = vi.spyOn(youthModeRepository, 'status').mockResolvedValue({ ...defaultYouthStatus(), promptEnabled: true })
    await youthModeStore.start()
    expect(youthModeStore.shouldShowDailyPrompt()).toBe(true)
    youthModeStore.markDailyPromptShown()
    expect(youthModeStore.shouldShowDailyPrompt()).toBe(false)
    storage.set(StorageKeys.imUserId, 'im_b')
    expect(youthModeStore.shouldShowDailyPrompt()).toBe(true)
    storage.set(StorageKeys.imUserId, 'im_a')
    vi.setSystemTime(new Date(2026, 2, 8, 0, 5))
    expect(youthModeStore.shouldShowDailyPrompt()).toBe(true)
    status.mockResolvedValue(on({ promptEnabled: true }))
    await youthModeStore.load()
    expect(youthModeStore.shouldShowDailyPrompt()).toBe(false)
  })

  it('shows the forced notice once, only while no password is set', async () => {
    const status = vi.spyOn(youthModeRepository, 'status').mockResolvedValue(on({ forced: true, passwordSet: false }))
    await youthModeStore.start()
    expect(youthModeStore.shouldShowForcedNotice()).toBe(true)
    youthModeStore.markForcedNoticeShown()
    expect(youthModeStore.shouldShowForcedNotice()).toBe(false)
    storage.set(StorageKeys.imUserId, 'im_c')
    status.mockResolvedValue(on({ forced: true, passwordSet: true }))
    await youthModeStore.load()
    expect(youthModeStore.shouldShowForcedNotice()).toBe(false)
  })
})
