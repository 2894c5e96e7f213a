import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import type { ChatMessage } from '@/im'
import { createGroupReadReceiptStore, receiptLabel, type PushedReceipt, type ReceiptOps } from './groupReadReceiptStore'

const msg = (id: string, conversationID = 'GROUPg1') => ({ messageID: id, conversationID }) as ChatMessage

function fakeOps(counts: Record<string, { readCount: number; unreadCount: number }> = {}) {
  let listener: ((list: PushedReceipt[]) => void) | null = null
  const ops = {
    getGroupReadReceipts: vi.fn(async (messages: ChatMessage[]) => new Map(messages.filter((m) => counts[m.messageID]).map((m) => [m.messageID, counts[m.messageID]]))),
    getGroupReadMembers: vi.fn(async () => ({ items: [1, 2, 3, 4].map((n) => ({ userId: `u${n}`, name: `n${n}`, avatar: '' })), cursor: '', finished: true })),
    onGroupReadReceipt: vi.fn((fn: (list: PushedReceipt[]) => void) => {
      listener = fn
      return () => {}
    }),
  }
  return { ops, push: (list: PushedReceipt[]) => listener?.(list) }
}

describe('groupReadReceiptStore', () => {
  let now = 0
  beforeEach(() => {
    vi.useFakeTimers()
    now = 0
  })
  afterEach(() => vi.useRealTimers())

  it('collects three strips within 60 ms into one request', async () => {
    const { ops } = fakeOps({ a: { readCount: 2, unreadCount: 5 } })
    const store = createGroupReadReceiptStore(() => ops as unknown as ReceiptOps, () => now)
    store.request(msg('a'))
    store.request(msg('b'))
    store.request(msg('c'))
    await vi.advanceTimersByTimeAsync(60)
    expect(ops.getGroupReadReceipts).toHaveBeenCalledTimes(1)
    expect(ops.getGroupReadReceipts.mock.calls[0][0].map((m: ChatMessage) => m.messageID)).toEqual(['a', 'b', 'c'])
    expect(store.get('a')).toMatchObject({ readCount: 2, unreadCount: 5 })
    expect(store.get('b')).toMatchObject({ readCount: 0, unreadCount: 0 })
    expect(store.get('a')?.readers).toHaveLength(3)
  })

  it('asks once per conversation and not again while fresh', async () => {
    const { ops } = fakeOps()
    const store = createGroupReadReceiptStore(() => ops as unknown as ReceiptOps, () => now)
    store.request(msg('a', 'GROUPg1'))
    store.request(msg('b', 'GROUPg2'))
    store.request(msg('x', ''))
    await vi.advanceTimersByTimeAsync(60)
    expect(ops.getGroupReadReceipts).toHaveBeenCalledTimes(2)
    now = 14_000
    store.request(msg('a'))
    await vi.advanceTimersByTimeAsync(60)
    expect(ops.getGroupReadReceipts).toHaveBeenCalledTimes(2)
    now = 15_001
    store.request(msg('a'))
    await vi.advanceTimersByTimeAsync(60)
    expect(ops.getGroupReadReceipts).toHaveBeenCalledTimes(3)
  })

  it('refetches readers when a push raises the count from 2 to 3, not when it keeps it', async () => {
    const { ops, push } = fakeOps({ a: { readCount: 2, unreadCount: 3 } })
    const store = createGroupReadReceiptStore(() => ops as unknown as ReceiptOps, () => now)
    store.request(msg('a'))
    await vi.advanceTimersByTimeAsync(60)
    expect(ops.getGroupReadMembers).toHaveBeenCalledTimes(1)
    push([{ groupID: 'g1', messageID: 'a', readCount: 2, unreadCount: 3 }])
    await vi.advanceTimersByTimeAsync(0)
    expect(ops.getGroupReadMembers).toHaveBeenCalledTimes(1)
    push([{ groupID: 'g1', messageID: 'a', readCount: 3, unreadCount: 2 }])
    await vi.advanceTimersByTimeAsync(0)
    expect(ops.getGroupReadMembers).toHaveBeenCalledTimes(2)
    expect(store.get('a')?.readersFor).toBe(3)
  })

  it('drops the oldest registration at the 501st, so its push fetches no readers', async () => {
    const { ops, push } = fakeOps()
    const store = createGroupReadReceiptStore(() => ops as unknown as ReceiptOps, () => now)
    for (let i = 0; i <= 500; i += 1) store.request(msg(`m${i}`))
    expect(store.isRegistered('m0')).toBe(false)
    expect(store.isRegistered('m500')).toBe(true)
    await vi.advanceTimersByTimeAsync(60)
    push([{ groupID: 'g1', messageID: 'm0', readCount: 4, unreadCount: 1 }])
    await vi.advanceTimersByTimeAsync(0)
    expect(store.get('m0')?.readCount).toBe(4)
    expect(ops.getGroupReadMembers).not.toHaveBeenCalled()
  })

  it('ignores pushes for unknown messages', () => {
    const { ops, push } = fakeOps()
    const store = createGroupReadReceiptStore(() => ops as unknown as ReceiptOps, () => now)
    store.request(msg('a'))
    push([{ groupID: 'g1', messageID: 'zzz', readCount: 4, unreadCount: 1 }])
    expect(store.get('zzz')).toBeUndefined()
  })

  it.each([
    [undefined, ''],
    [{ readCount: 0, unreadCount: 9 }, ''],
    [{ readCount: 9, unreadCount: 0 }, '全部已读'],
    [{ readCount: 2, unreadCount: 3 }, '2人已读'],
  ])('label of %j is %j', (receipt, label) => {
    expect(receiptLabel(receipt)).toBe(label)
  })
})
