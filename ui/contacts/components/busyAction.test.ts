import { afterEach, describe, expect, it, vi } from 'vitest'
import { resetToastsForTests, toast } from '@/core/toast'
import { createBusyAction } from './busyAction'

afterEach(() => resetToastsForTests())

describe('createBusyAction', () => {
  it('refuses a second action while one runs, and takes the next once it ended', async () => {
    const { busyKey, runAction } = createBusyAction()
    let finish: () => void = () => {}
    const first = runAction('a', () => new Promise<void>((resolve) => (finish = resolve)))
    const second = vi.fn(async () => {})
    await runAction('b', second)
    expect([busyKey.value, second.mock.calls.length]).toEqual(['a', 0])
    finish()
    await first
    await runAction('b', second)
    expect([busyKey.value, second.mock.calls.length]).toEqual(['', 1])
  })

  it.each([
    ['its own message', new Error('已被其他管理员处理'), '已被其他管理员处理'],
    ['the fallback for a blank message', new Error('  '), '操作失败'],
    ['the fallback for anything else thrown', 'boom', '操作失败'],
  ])('runs the recovery before it tells a failure with %s', async (_name, error, text) => {
    const { runAction } = createBusyAction()
    const order: string[] = []
    const recover = vi.fn(async () => void order.push(`recover:${toast.state.items.length}`))
    await runAction('a', () => Promise.reject(error), recover)
    expect(order).toEqual(['recover:0'])
    expect(toast.state.items.map((item) => [item.kind, item.message])).toEqual([['error', text]])
  })
})
