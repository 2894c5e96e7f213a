import { describe, expect, it, vi } from 'vitest'
import type { ChatConversation } from '@/im'
import { filterShareTargets, loadShareTargets } from './shareTargets'

const conv = (n: number, kind: 'c2c' | 'group' = 'c2c', userId: string | undefined = `u${n}`) =>
  ({ id: `${kind}-${n}`, kind, userId, title: `会话${n}`, avatar: '', sortTimeMs: n }) as unknown as ChatConversation

describe('split share targets', () => {
  it('reads at most five pages of a hundred, keeps private chats with a user id, newest first', async () => {
    const pages = Array.from({ length: 7 }, (_, page) => Array.from({ length: 100 }, (_, i) => conv(page * 100 + i, i % 10 === 0 ? 'group' : 'c2c', i % 25 === 1 ? '' : `u${page * 100 + i}`)))
    const get = vi.fn(async ({ cursor }: { cursor?: string }) => {
      const index = Number(cursor || 0)
      return { list: pages[index], nextCursor: String(index + 1), finished: false }
    })
    const targets = await loadShareTargets(get)
    expect(get).toHaveBeenCalledTimes(5)
    expect(get).toHaveBeenCalledWith({ cursor: '', count: 100 })
    expect(targets).toHaveLength(5 * (100 - 10 - 4))
    expect(targets[0].sortTimeMs).toBeGreaterThan(targets[1].sortTimeMs)
  })

  it('stops at the last page and searches title and user id without case', async () => {
    const targets = await loadShareTargets(async () => ({ list: [conv(1), conv(2)], nextCursor: '', finished: true }))
    expect(filterShareTargets(targets, ' U2 ').map((t) => t.userId)).toEqual(['u2'])
    expect(filterShareTargets(targets, '会话1').map((t) => t.userId)).toEqual(['u1'])
    expect(filterShareTargets(targets, '')).toHaveLength(2)
  })
})
