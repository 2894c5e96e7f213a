import { describe, expect, it } from 'vitest'
import type { ChatMessage } from '../records'
import type { ImService } from '../imService'
import type { ReadReceiptContext } from './types'
import { settle, useTestWorld } from './testWorld'

const t = useTestWorld()

/** Bob holds three messages from Alice that want receipts, as the chat view keeps their SDK objects. */
async function bobWithThree(): Promise<{ bob: ImService; context: ReadReceiptContext; held: Record<string, unknown>[] }> {
  const alice = await t.signIn('alice')
  const bob = await t.signIn('bob')
  const received: ChatMessage[] = []
  bob.setOnMessageReceivedCallback((list) => received.push(...list))
  for (const text of ['一', '二', '三']) await alice.sendTextMessage({ conversationID: 'C2Cbob', kind: 'c2c', userID: 'bob', text, needReadReceipt: true })
  await settle(0)
  const held = received.map((m) => m.sdkMessage as Record<string, unknown>)
  expect(held).toHaveLength(3)
  const context: ReadReceiptContext = {
    isReadStatusEnabled: () => true,
    isLoggedIn: () => true,
    loginUserId: () => 'bob',
    currentConversationId: () => 'C2Calice',
    getMessages: () => held,
  }
  return { bob, context, held }
}

describe('read receipts', () => {
  it('makes one call of three messages for three schedules within the delay', async () => {
    const { bob, context } = await bobWithThree()
    bob.scheduleSendReadReceipts(context)
    await settle(100)
    bob.scheduleSendReadReceipts(context)
    await settle(100)
    bob.scheduleSendReadReceipts(context)
    await settle(199)
    expect(t.world.calls('sendMessageReadReceipt')).toHaveLength(0)
    await settle(1)
    const calls = t.world.calls('sendMessageReadReceipt')
    expect(calls).toHaveLength(1)
    expect((calls[0]!.args[0] as unknown[]).length).toBe(3)
  })

  it('does not acknowledge a message twice, and forgets on logout', async () => {
    const { bob, context, held } = await bobWithThree()
    bob.scheduleSendReadReceipts(context, 0)
    await settle(0)
    for (const m of held) m.needReadReceipt = true
    bob.scheduleSendReadReceipts(context, 0)
    await settle(0)
    expect(t.world.calls('sendMessageReadReceipt')).toHaveLength(1)
    bob.clearReadReceiptState()
    bob.scheduleSendReadReceipts(context, 0)
    await settle(0)
    expect(t.world.calls('sendMessageReadReceipt')).toHaveLength(2)
  })

  it('drops a pending send on logout', async () => {
    const { bob, context } = await bobWithThree()
    bob.scheduleSendReadReceipts(context)
    await bob.logout()
    await settle(500)
    expect(t.world.calls('sendMessageReadReceipt')).toHaveLength(0)
  })

  it('sends a failed batch again on the next pass', async () => {
    const { bob, context, held } = await bobWithThree()
    t.world.failNext('sendMessageReadReceipt', 20004, 'network')
    bob.scheduleSendReadReceipts(context, 0)
    await settle(0)
    expect(held.every((m) => m.needReadReceipt === true)).toBe(true)
    bob.scheduleSendReadReceipts(context, 0)
    await settle(0)
    const calls = t.world.calls('sendMessageReadReceipt')
    expect(calls).toHaveLength(2)
    expect((calls[1]!.args[0] as unknown[]).length).toBe(3)
    expect(held.every((m) => m.needReadReceipt === false)).toBe(true)
  })

  it.each([
    ['read status is off', { isReadStatusEnabled: () => false }],
    ['another conversation is open', { currentConversationId: () => 'C2Ccarol' }],
    ['the user is signed out', { isLoggedIn: () => false }],
  ])('sends nothing when %s', async (_n, change) => {
    const { bob, context } = await bobWithThree()
    bob.scheduleSendReadReceipts({ ...context, ...change }, 0)
    await settle(0)
    expect(t.world.calls('sendMessageReadReceipt')).toHaveLength(0)
  })
})

describe('group receipts', () => {
  it('counts readers and lists them with their names', async () => {
    const alice = await t.signIn('alice')
    t.world.putGroup({ groupID: 'g1', ownerID: 'alice' })
    t.world.putMember('g1', 'bob')
    t.world.putMember('g1', 'carol')
    const sent = await alice.sendTextMessage({ conversationID: 'GROUPg1', kind: 'group', text: '收到请回复', needReadReceipt: true })
    t.world.readBy(sent.messageID, ['bob'])
    const counts = await alice.getGroupReadReceipts([sent])
    expect(counts.get(sent.messageID)).toEqual({ readCount: 1, unreadCount: 1 })
    expect(await alice.getGroupReadMembers(sent, { read: true })).toEqual({ items: [{ userId: 'bob', name: '阿博', avatar: '' }], cursor: '', finished: true })
    expect((await alice.getGroupReadMembers(sent, { read: false })).items.map((i) => i.userId)).toEqual(['carol'])
  })

  it('answers an empty map before the service starts', async () => {
    const service = t.fresh()
    expect((await service.getGroupReadReceipts([{ sdkMessage: { ID: 'x' } } as unknown as ChatMessage])).size).toBe(0)
    expect(t.world.calls()).toEqual([])
  })
})
