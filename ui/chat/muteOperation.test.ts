import { afterEach, describe, expect, it, vi } from 'vitest'
import { attentionSuppressedUntil, holdBackAttention, muteConversation, resetAttentionHoldBack } from './muteOperation'

afterEach(() => resetAttentionHoldBack())

describe('the mute operation', () => {
  it('holds back 1,800 ms, never shortens the window, and tells the server by business id', async () => {
    const calls: string[] = []
    await muteConversation({ conversationId: 'C2C1790000000000000002', kind: 'c2c', userId: '1790000000000000002' }, true, {
      setConversationMuted: async () => void calls.push('im'),
      setMuted: async (id, muted) => void calls.push(`dnd ${id} ${muted}`),
      now: () => 1000,
    })
    expect(calls).toEqual(['im', 'dnd c2c_1790000000000000002 true'])
    expect(attentionSuppressedUntil()).toBe(2800)
    holdBackAttention(500)
    expect(attentionSuppressedUntil()).toBe(2800)
  })

  it('fails with the chat service and ignores the server record\'s failure', async () => {
    const setMuted = vi.fn(async () => Promise.reject(new Error('down')))
    await expect(muteConversation({ conversationId: 'GROUPg1', kind: 'group', userId: '' }, false, { setConversationMuted: async () => {}, setMuted, now: () => 0 })).resolves.toBeUndefined()
    expect(setMuted).toHaveBeenCalledWith('group_g1', false)
    await expect(
      muteConversation({ conversationId: 'GROUPg1', kind: 'group', userId: '' }, true, { setConversationMuted: async () => Promise.reject(new Error('设置免打扰失败')), setMuted, now: () => 0 }),
    ).rejects.toThrow('设置免打扰失败')
  })
})
