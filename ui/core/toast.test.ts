import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { resetToastsForTests, toast } from './toast'

const messages = () => toast.state.items.map((item) => item.message)

beforeEach(() => {
  vi.useFakeTimers()
  resetToastsForTests()
})

afterEach(() => {
  resetToastsForTests()
  vi.useRealTimers()
})

describe('toast', () => {
  it('shows a trimmed message for 2000 ms and ignores blank ones', () => {
    toast.success('  已保存 ')
    toast.error('   ')
    toast.info(null)
    expect(toast.state.items).toEqual([{ id: 1, message: '已保存', kind: 'success', durationMs: 2000 }])
    vi.advanceTimersByTime(1999)
    expect(messages()).toEqual(['已保存'])
    vi.advanceTimersByTime(1)
    expect(messages()).toEqual([])
  })

  it('keeps at most three: a fourth error drops the first at once', () => {
    for (const n of [1, 2, 3, 4]) toast.error(`错误 ${n}`)
    expect(messages()).toEqual(['错误 2', '错误 3', '错误 4'])
  })

  it('restarts the timer of a visible duplicate instead of adding a second item', () => {
    toast.warning('注意')
    vi.advanceTimersByTime(1500)
    toast.warning('注意')
    expect(messages()).toEqual(['注意'])
    vi.advanceTimersByTime(1999)
    expect(messages()).toEqual(['注意'])
    vi.advanceTimersByTime(1)
    expect(messages()).toEqual([])
  })

  it('treats the same text of another kind as a different item', () => {
    toast.warning('同一句')
    toast.error('同一句')
    expect(toast.state.items.map((item) => item.kind)).toEqual(['warning', 'error'])
  })

  it('shows at least 600 ms', () => {
    toast.info('很快', { durationMs: 100 })
    vi.advanceTimersByTime(599)
    expect(messages()).toEqual(['很快'])
    vi.advanceTimersByTime(1)
    expect(messages()).toEqual([])
  })

  it('moves the host to a given placement for all later toasts', () => {
    expect(toast.state.placement).toBe('bottom-center')
    toast.info('a', { placement: 'top-center' })
    toast.info('b')
    expect(toast.state.placement).toBe('top-center')
    toast.setPlacement('top-right')
    expect(toast.state.placement).toBe('top-right')
  })

  it('removes an item by id and cancels its timer', () => {
    toast.info('x')
    toast.remove(toast.state.items[0].id)
    expect(messages()).toEqual([])
    expect(vi.getTimerCount()).toBe(0)
  })
})
