import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { abortableSleep } from './abortableSleep'

const stopped = () => new Error('已停止')

beforeEach(() => vi.useFakeTimers())
afterEach(() => vi.useRealTimers())

describe('abortableSleep', () => {
  it('resolves once its time has passed, not before', async () => {
    let done = false
    void abortableSleep(500, new AbortController().signal, stopped).then(() => (done = true))
    await vi.advanceTimersByTimeAsync(499)
    expect(done).toBe(false)
    await vi.advanceTimersByTimeAsync(1)
    expect(done).toBe(true)
  })

  it('rejects at once with the caller\'s error when the signal has already aborted', async () => {
    const controller = new AbortController()
    controller.abort()
    await expect(abortableSleep(500, controller.signal, stopped)).rejects.toThrow('已停止')
  })

  it('rejects as soon as the signal aborts while waiting and leaves no timer behind', async () => {
    const controller = new AbortController()
    const waiting = abortableSleep(500, controller.signal, stopped)
    controller.abort()
    await expect(waiting).rejects.toThrow('已停止')
    expect(vi.getTimerCount()).toBe(0)
  })
})
