import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { onlineStatusLabel } from '@/chat'
import { RebuildScheduler, readContactRefreshRequest } from './timing'

beforeEach(() => vi.useFakeTimers())
afterEach(() => vi.useRealTimers())

describe('conversation list rebuilds', () => {
  it('requests 100 ms apart right after a rebuild began collapse into one about 3 s after the first', async () => {
    const rebuild = vi.fn()
    const scheduler = new RebuildScheduler(rebuild, () => Date.now())
    scheduler.request(0)
    await vi.advanceTimersByTimeAsync(60)
    expect(rebuild).toHaveBeenCalledTimes(1)
    const firstAt = Date.now()
    for (let i = 0; i < 10; i += 1) {
      scheduler.request(100)
      await vi.advanceTimersByTimeAsync(100)
    }
    expect(rebuild).toHaveBeenCalledTimes(1)
    await vi.advanceTimersByTimeAsync(3000)
    expect(rebuild).toHaveBeenCalledTimes(2)
    expect(Date.now() - firstAt).toBeGreaterThanOrEqual(3000)
  })

  it('never fires sooner than 60 ms', async () => {
    const rebuild = vi.fn()
    new RebuildScheduler(rebuild).request(0)
    await vi.advanceTimersByTimeAsync(59)
    expect(rebuild).not.toHaveBeenCalled()
    await vi.advanceTimersByTimeAsync(1)
    expect(rebuild).toHaveBeenCalledTimes(1)
  })
})

describe('contact refresh requests', () => {
  it.each([
    [{ scopes: ['friends', 'nope'], delayMs: 10 }, ['friends'], 40],
    [{ scopes: ['nope'] }, ['friends', 'blocks', 'groups', 'care', 'conversations', 'online-status', 'total-unread'], 120],
    [undefined, ['friends', 'blocks', 'groups', 'care', 'conversations', 'online-status', 'total-unread'], 120],
    [{ scopes: ['groups', 'blocks'], delayMs: 220.7 }, ['blocks', 'groups'], 220],
    [{ scopes: ['groups'], delayMs: Number.NaN }, ['groups'], 120],
  ])('%j', (detail, scopes, delay) => {
    expect(readContactRefreshRequest(detail)).toEqual({ scopes, delayMs: delay })
  })
})

describe('online labels', () => {
  it.each([
    [0, ['iPhone'], '离线'],
    [1, [], '在线'],
    [1, ['iPad', 'Windows'], 'iPad在线'],
    [1, ['Windows', 'iPhone'], 'iPhone在线'],
    [1, ['iOS'], 'iPhone在线'],
    [1, ['Android'], '安卓在线'],
    [1, ['OHOS'], '鸿蒙在线'],
    [1, ['Open Harmony'], '鸿蒙在线'],
    [1, ['Win32'], 'PC在线'],
    [1, ['darwin'], '在线'],
    [1, ['mac'], 'PC在线'],
    [1, ['web'], 'PC在线'],
    [1, ['smartwatch'], '在线'],
  ])('status %d on %j → %s', (status, devices, label) => {
    expect(onlineStatusLabel(status, devices)).toBe(label)
  })
})
