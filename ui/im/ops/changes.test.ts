import { describe, expect, it } from 'vitest'
import type { ChatMessage } from '../records'
import { ConversationOps } from './conversations'
import { hostOver, settle, useTestWorld } from './testWorld'

const t = useTestWorld()

const toBob = { conversationID: 'C2Cbob', kind: 'c2c' as const, userID: 'bob' }

describe('forwarding', () => {
  const base = { messageID: 'm1', status: 'success', type: 'TIMTextElem', sdkMessage: { ID: 'm1' } } as unknown as ChatMessage
  it.each([
    ['a message that failed to send', { status: 'fail' }, '转发失败：发送失败消息不支持转发'],
    ['a group tip', { type: 'TIMGroupTipElem' }, '转发失败：系统提示消息不支持转发'],
    ['a system notice', { type: 'TIMGroupSystemNoticeElem' }, '转发失败：系统提示消息不支持转发'],
    ['a message without id', { messageID: '' }, '转发失败：原消息缺少 messageID'],
  ])('refuses %s before any SDK call', async (_n, change, text) => {
    const service = t.fresh()
    await expect(service.forwardChatMessage({ ...base, ...change } as ChatMessage, toBob)).rejects.toThrow(text)
    expect(t.world.calls()).toEqual([])
  })

  it('forwards a sent text to another conversation, unsent first', async () => {
    const alice = await t.signIn('alice')
    const original = await alice.sendTextMessage({ ...toBob, text: '原话' })
    const created: ChatMessage[] = []
    const sent = await alice.forwardChatMessage(original, { conversationID: 'C2Ccarol', kind: 'c2c' }, { onCreated: (m) => created.push(m) })
    expect(created.map((m) => m.status)).toEqual(['unSend'])
    expect(sent).toMatchObject({ conversationID: 'C2Ccarol', text: '原话', status: 'success' })
  })

  it('opens a merged forward by its download key', async () => {
    const alice = await t.signIn('alice')
    const bob = await t.signIn('bob')
    const received: ChatMessage[] = []
    bob.setOnMessageReceivedCallback((list) => received.push(...list))
    const one = await alice.sendTextMessage({ ...toBob, text: '第一句' })
    const two = await alice.sendTextMessage({ ...toBob, text: '第二句' })
    const tim = t.tim(alice) as unknown as Record<string, (o: unknown) => Record<string, unknown>>
    const merger = tim.createMergerMessage({
      to: 'bob',
      conversationType: 'C2C',
      payload: { messageList: [one.sdkMessage, two.sdkMessage], title: '聊天记录', abstractList: ['a: 第一句'], compatibleText: '请升级' },
    })
    await (tim.sendMessage as unknown as (m: unknown) => Promise<unknown>)(merger)
    await settle(0)
    const relay = received.find((m) => m.type === 'TIMRelayElem')!
    expect(relay).toBeTruthy()
    const list = await bob.downloadMergedChatMessages(relay)
    expect(list.map((m) => m.text)).toEqual(['第一句', '第二句'])
    expect(t.world.calls('downloadMergerMessage')).toHaveLength(1)
  })
})

describe('edits and administrator revokes the server refuses', () => {
  it('keeps the old text and cloud data of the SDK object when an edit fails', async () => {
    const alice = await t.signIn('alice')
    const sent = await alice.sendTextMessage({ ...toBob, text: '旧的', cloudCustomData: '{"reply":{"id":"x"}}' })
    const sdk = sent.sdkMessage as { payload: { text: string }; cloudCustomData: string }
    t.world.failNext('modifyMessage', 20022, 'message not found')
    await expect(alice.modifyTextMessage(sent, '新的')).rejects.toThrow('操作失败：消息不存在')
    expect(sdk.payload.text).toBe('旧的')
    expect(sdk.cloudCustomData).toBe('{"reply":{"id":"x"}}')
  })

  it('marks an accepted edit in the cloud data', async () => {
    const alice = await t.signIn('alice')
    const sent = await alice.sendTextMessage({ ...toBob, text: '旧的' })
    const edited = await alice.modifyTextMessage(sent, '  新的 \r\n')
    expect(edited).toMatchObject({ text: '新的', isEdited: true })
  })

  it('puts the cloud data back when an administrator revoke fails', async () => {
    const alice = await t.signIn('alice')
    t.world.putGroup({ groupID: 'g1', ownerID: 'alice' })
    const sent = await alice.sendTextMessage({ conversationID: 'GROUPg1', kind: 'group', text: '违规内容', cloudCustomData: '{"a":1}' })
    t.world.failNext('modifyMessage', 10007, 'no permission')
    await expect(alice.revokeChatMessage(sent, { adminRevoked: true })).rejects.toThrow('你没有执行该操作的权限')
    expect((sent.sdkMessage as { cloudCustomData: string }).cloudCustomData).toBe('{"a":1}')
    const revoked = await alice.revokeChatMessage(sent, { adminRevoked: true })
    expect(revoked).toMatchObject({ isRevoked: true, previewText: '管理员撤回了一条消息' })
  })

  it('needs the SDK object for every change', async () => {
    const alice = await t.signIn('alice')
    const bare = { messageID: 'x', status: 'success', type: 'TIMTextElem', sdkMessage: null, rawMessage: {} } as unknown as ChatMessage
    await expect(alice.resendMessage(bare)).rejects.toThrow('当前消息缺少原始实例，暂时无法重发')
    await expect(alice.revokeChatMessage(bare)).rejects.toThrow('当前消息缺少原始实例，暂时无法撤回')
    await expect(alice.modifyTextMessage(bare, 'x')).rejects.toThrow('当前消息缺少原始实例，暂时无法编辑')
    await expect(alice.deleteChatMessages([bare])).rejects.toThrow('当前消息缺少原始实例，暂时无法删除')
  })
})

describe('translation and voice to text', () => {
  it('answers the world translation and refuses blank text', async () => {
    const alice = await t.signIn('alice')
    expect(await alice.translateText('你好', 'en')).toBe('[en] 你好')
    await expect(alice.translateText('  ')).rejects.toThrow('该消息内容不支持翻译')
  })

  it('refuses an unknown answer shape', async () => {
    const alice = await t.signIn('alice')
    t.tim(alice).translateText = async () => ({ code: 0, data: { something: 1 } })
    await expect(alice.translateText('你好')).rejects.toThrow('该消息内容不支持翻译')
  })
})

describe('finding a message in a long history', () => {
  it('reads at most 400 pages however many are asked for', async () => {
    let pages = 0
    const tim = {
      getMessageList: async () => {
        pages += 1
        return { code: 0, data: { messageList: [], nextReqMessageID: `c${pages}`, isCompleted: false } }
      },
      findMessage: () => null,
    }
    const ops = new ConversationOps(hostOver(tim))
    expect(await ops.findMessageInConversation('C2Cbob', 'missing', { maxPages: 1000 })).toBeNull()
    expect(pages).toBe(400)
    pages = 0
    await ops.findMessageInConversation('C2Cbob', 'missing')
    expect(pages).toBe(120)
  })

  it('finds a message on an older page of the world', async () => {
    const alice = await t.signIn('alice')
    t.world.bulkHistory('alice', 'C2Cbob', 60)
    const first = (await alice.getMessageList('C2Cbob')).list
    expect(first.length).toBeLessThanOrEqual(15)
    const all = t.world.messagesOf('alice', 'C2Cbob')
    const oldest = String(all[0]!.ID)
    const found = await alice.findMessageInConversation('C2Cbob', oldest)
    expect(found?.messageID).toBe(oldest)
  })
})
