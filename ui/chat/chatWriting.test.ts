import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { installContactsSession, resetContactsSession } from '@/contacts'
import { serveAnswers, startSignedInHttp } from '@/core/testServer'
import { resetToastsForTests, toast } from '@/core/toast'
import type { ChatConversation } from '@/im'
import { createChatWriting } from './chatWriting'
import { setChatOpsForTests } from './state/chatOps'
import { chatState } from './state/chatState'
import { chatRelationHooks, chatVipMarks, connectChatState } from './state/homeConnection'

// The writing controller over the real relation store and follow calls, against a table of answers.
const PEER = '1790000000000001001'
const ID = `C2C${PEER}`
const conversation = { id: ID, kind: 'c2c', userId: PEER, title: 'Che', avatar: '', preview: '', previewBody: 'hi', unread: 0, pinned: false, muted: false, sortTimeMs: 1, atInfoList: [], atMe: false, atAll: false, atInfoSynced: true } as unknown as ChatConversation

let release: () => void = () => {}

beforeEach(() => {
  startSignedInHttp()
  resetToastsForTests()
  resetContactsSession()
  chatState.reset()
  chatVipMarks.reset()
  setChatOpsForTests({
    isLoggedIn: () => true,
    loginUserId: () => 'me',
    getConversationList: async () => ({ list: [conversation], nextCursor: '', finished: true }),
    getConversation: async () => conversation,
    getMessageList: async () => ({ ok: true, list: [], nextCursor: '', finished: true }),
    markConversationAsRead: async () => {},
    scheduleSendReadReceipts: () => {},
  })
  connectChatState()
  release = installContactsSession({ ...chatRelationHooks(), contactsShown: () => false })
})

afterEach(() => {
  release()
  setChatOpsForTests(null)
  chatState.reset()
})

const settle = () => new Promise((done) => setTimeout(done, 0))

describe('the remark action of the open chat', () => {
  it('saves through the follow calls and the row and header title take the new remark', async () => {
    let remark = ''
    const sent = serveAnswers({
      // The server sends the platform id as a bare 19-digit number.
      'POST /app/follow/overlay': () => `{"code":200,"data":[{"userId":${PEER},"imUserId":"${PEER}","nickname":"Che","following":true,"remark":"${remark}"}]}`,
      'PUT /app/follow/remark': (request) => {
        remark = JSON.parse(String(request.body)).remark
        return { code: 200 }
      },
      'GET /app/user/query': { code: 200, data: { id: PEER, vipLevel: 3, vipIconUrl: 'https://x/v3.png' } },
    })
    const writing = createChatWriting(chatState)
    await chatState.loadFirstPage()
    await chatState.openConversation(ID)
    await vi.waitFor(() => expect(writing.peerRelation.value?.following).toBe(true))
    await writing.performConversationAction({ action: 'set-remark', conversationId: ID })
    expect(writing.remarkDialog).toMatchObject({ open: true, title: 'Che', initialRemark: '' })
    await writing.confirmRemark('阿澈教练')
    expect(sent.filter((r) => r.method === 'PUT').map((r) => r.bodyText)).toEqual([`{"targetUserId":"${PEER}","remark":"阿澈教练"}`])
    expect(writing.remarkDialog.open).toBe(false)
    expect(chatState.rows.value[0].title).toBe('阿澈教练')
    expect(writing.conversation.value?.title).toBe('阿澈教练')
    await settle()
    expect([chatState.rows.value[0].vipLevel, chatState.rows.value[0].vipIconUrl]).toEqual([3, 'https://x/v3.png'])
  })

  it('keeps the dialog and the old name when saving fails', async () => {
    serveAnswers({
      'POST /app/follow/overlay': `{"code":200,"data":[{"userId":${PEER},"imUserId":"${PEER}","nickname":"Che","following":true,"remark":"Old"}]}`,
      'PUT /app/follow/remark': { code: 500, msg: ' ' },
    })
    const writing = createChatWriting(chatState)
    await chatState.loadFirstPage()
    await chatState.openConversation(ID)
    await vi.waitFor(() => expect(chatState.rows.value[0].title).toBe('Old'))
    await writing.performConversationAction({ action: 'set-remark', conversationId: ID })
    expect(writing.remarkDialog.initialRemark).toBe('Old')
    await writing.confirmRemark('New')
    expect([writing.remarkDialog.open, writing.remarkDialog.saving, chatState.rows.value[0].title]).toEqual([true, false, 'Old'])
  })
})

describe('the relation actions of the open chat', () => {
  it.each([
    ['follow', 'POST /app/follow', { targetUserId: PEER }, { code: 200 }, 'success', '已关注'],
    ['set-care', 'POST /app/follow/care', { targetUserId: PEER, care: true }, { code: 200 }, 'success', '已添加密友'],
    ['unset-care', 'POST /app/follow/care', { targetUserId: PEER, care: false }, { code: 200 }, 'success', '已取消密友'],
    ['unblock', 'POST /app/follow/unblock', { targetUserId: PEER }, { code: 200 }, 'success', '操作成功'],
    ['unblock', 'POST /app/follow/unblock', { targetUserId: PEER }, { code: 500 }, 'error', '移出黑名单失败'],
    ['follow', 'POST /app/follow', { targetUserId: PEER }, { code: 500, msg: '关注太频繁' }, 'error', '关注太频繁'],
  ])('%s sends %s and tells the relation store', async (action, route, body, answer, kind, text) => {
    let lookups = 0
    const sent = serveAnswers({
      'POST /app/follow/overlay': () => {
        lookups += 1
        return `{"code":200,"data":[{"userId":${PEER},"imUserId":"${PEER}","nickname":"Che"}]}`
      },
      [route]: answer,
    })
    const writing = createChatWriting(chatState)
    await chatState.loadFirstPage()
    await chatState.openConversation(ID)
    await vi.waitFor(() => expect(writing.peerRelation.value).not.toBeNull())
    const before = lookups
    await writing.performConversationAction({ action, conversationId: ID })
    const [method, path] = route.split(' ')
    expect(sent.filter((r) => r.method === method && r.path === path).map((r) => r.body)).toEqual([body])
    expect(toast.state.items.map((item) => [item.kind, item.message])).toEqual([[kind, text]])
    // A change that went through is looked up again, so the store and the header see it.
    expect(lookups > before).toBe(kind === 'success')
  })
})

describe('the duration dialog of muting a group member', () => {
  it('mutes for the chosen seconds, closes and tells the member views; a refusal keeps it open', async () => {
    const { imService } = await import('@/im')
    const mute = vi.spyOn(imService, 'muteGroupMember').mockResolvedValueOnce(undefined).mockRejectedValueOnce(new Error('禁言失败：权限不足'))
    const told = vi.spyOn(imService, 'notifyGroupProfileUpdated').mockImplementation(() => {})
    const toasts = () => toast.state.items.map((item) => item.message)
    const writing = createChatWriting(chatState)
    Object.assign(writing.muteDialog, { open: true, target: { groupId: 'g1', userId: 'u2', name: '小鹿' } })
    await writing.confirmMute(600)
    expect(mute).toHaveBeenCalledWith('g1', 'u2', 600)
    expect(told).toHaveBeenCalledWith('g1')
    expect(toasts()).toContain('已禁言 小鹿 10 分钟')
    expect(writing.muteDialog).toMatchObject({ open: false, loading: false })

    Object.assign(writing.muteDialog, { open: true, target: { groupId: 'g1', userId: 'u2', name: '小鹿' } })
    await writing.confirmMute(3600)
    expect(toasts()).toContain('禁言失败：权限不足')
    expect(writing.muteDialog).toMatchObject({ open: true, loading: false })
  })
})
