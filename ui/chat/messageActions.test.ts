import { describe, expect, it, vi } from 'vitest'
import type { FavoriteInput } from './messageFavoriteRepository'
import type { ChatMessage } from '@/im'
import { createDangerDialog } from './dangerDialog'
import { createMessageActions, favoriteImageUrls, type MessageActionHost } from './messageActions'

const text = (over: Partial<ChatMessage> = {}) =>
  ({ messageID: 'm1', conversationID: 'C2Cbob', type: 'TIMTextElem', text: 'hello', previewText: 'hello', isSelf: true, status: 'success', from: 'me', to: 'bob', userID: 'bob', timestampMs: 1_700_000_000_000, rawMessage: {}, sdkMessage: null, localCustomData: '', ...over }) as ChatMessage

function setup(opsOver: Record<string, unknown> = {}) {
  const cached = new Map<string, ChatMessage>()
  const host = {
    conversation: () => ({ id: 'C2Cbob', kind: 'c2c' as const, userId: 'bob', title: 'Bob' }),
    selfName: () => 'Me',
    selfAvatar: () => 'me.png',
    setReplyTarget: vi.fn(),
    setComposerText: vi.fn(),
    patchMessage: vi.fn((_c: string, id: string, patch: (m: ChatMessage) => ChatMessage) => cached.set(id, patch(cached.get(id) ?? text()))),
    removeMessage: vi.fn(),
    refreshListSoon: vi.fn(),
    rememberSentText: vi.fn(),
    revokedTextFor: vi.fn(() => 'old text'),
    allowAdminActions: () => true,
    setMemberMuteTime: vi.fn(),
    openMuteDialog: vi.fn(),
    closeMuteDialog: vi.fn(),
    openEmojiPack: vi.fn(),
    translationAvailable: () => true,
    translationLanguage: () => 'en',
    retry: vi.fn(async () => {}),
    forward: vi.fn(),
  } satisfies MessageActionHost
  const ops = {
    revokeChatMessage: vi.fn(async () => null),
    deleteChatMessages: vi.fn(async () => {}),
    translateText: vi.fn(async () => 'bonjour'),
    muteGroupMember: vi.fn(async () => {}),
    resolveFileDownloadSource: vi.fn(async () => ({ url: 'https://f/a.pdf', fileName: 'a.pdf', fileSize: 3 })),
    ...opsOver,
  }
  const favorites = { add: vi.fn(async (_input: FavoriteInput) => ({ id: '1', duplicated: false })) }
  const emoji = { addFavorite: vi.fn(async () => {}) }
  const clipboard = { writeText: vi.fn(async () => {}) }
  const notify = { success: vi.fn(), error: vi.fn(), info: vi.fn(), warning: vi.fn() }
  const dialog = createDangerDialog()
  const actions = createMessageActions({ host, ops: () => ops as never, favorites, emoji, clipboard: () => clipboard, dialog, notify, now: () => 1_000_000_000 })
  const last = () => Object.entries(notify).flatMap(([kind, fn]) => fn.mock.calls.map((call) => `${kind}:${call[0]}`))
  return { host, ops, favorites, emoji, clipboard, notify, dialog, actions, cached, last }
}

describe('message actions', () => {
  it.each([
    ['copy', text(), 'success:已复制'],
    ['copy', text({ text: ' ', previewText: '' }), 'info:当前消息暂无可复制文本'],
    ['revoke', text(), 'success:已撤回消息'],
    ['translate', text(), 'success:翻译完成'],
    ['translate', text({ text: '', previewText: '' }), 'error:该消息内容不支持翻译'],
    ['favorite', text(), 'success:已收藏'],
    ['favorite', text({ status: 'fail' }), 'info:当前消息暂不支持收藏'],
    ['addEmoji', text({ type: 'TIMCustomElem', stickerAssetId: '' }), 'warning:该表情缺少资源信息'],
    ['addEmoji', text({ type: 'TIMCustomElem', stickerAssetId: 'a1', stickerSource: 'favorite' }), 'success:已添加到表情'],
    ['addEmoji', text({ type: 'TIMCustomElem', stickerAssetId: 'a1', stickerSource: 'store' }), 'error:该表情缺少分组信息'],
    ['unmute', text({ conversationID: 'GROUPg1', from: 'u9', nameCard: 'Nine', isSelf: false }), 'success:已解除 Nine 的禁言'],
  ])('%s ends in one toast', async (action, message, toast) => {
    const t = setup()
    await t.actions.perform({ action, message, conversationKind: message.conversationID.startsWith('GROUP') ? 'group' : 'c2c' })
    expect(t.last()).toEqual([toast])
  })

  it.each([
    ['revoke', { revokeChatMessage: vi.fn(async () => Promise.reject(new Error(''))) }, 'error:撤回消息失败'],
    ['translate', { translateText: vi.fn(async () => '  ') }, 'error:该消息内容不支持翻译'],
    ['translate', { translateText: vi.fn(async () => Promise.reject(new Error('配额不足'))) }, 'error:配额不足'],
  ])('a failed %s leaves the message as it was', async (action, ops, toast) => {
    const t = setup(ops)
    await t.actions.perform({ action, message: text(), conversationKind: 'c2c' })
    expect(t.last()).toEqual([toast])
    expect(t.host.patchMessage).not.toHaveBeenCalled()
  })

  it('revoking keeps the text for re-editing and marks the message revoked', async () => {
    const t = setup()
    await t.actions.perform({ action: 'revoke', message: text(), conversationKind: 'c2c' })
    expect(t.host.rememberSentText).toHaveBeenCalled()
    expect(t.cached.get('m1')).toMatchObject({ isRevoked: true, text: '您撤回了一条消息', previewText: '您撤回了一条消息' })
    await t.actions.perform({ action: 'reEdit', message: text(), conversationKind: 'c2c' })
    expect(t.host.setComposerText).toHaveBeenCalledWith('old text')
  })

  it('stores a translation in the local custom data only', async () => {
    const t = setup()
    const message = text({ localCustomData: '{"voiceText":"v"}' })
    t.cached.set('m1', message)
    await t.actions.perform({ action: 'translate', message, conversationKind: 'c2c' })
    expect(t.ops.translateText).toHaveBeenCalledWith('hello', 'en')
    expect(JSON.parse(t.cached.get('m1')?.localCustomData ?? '')).toEqual({ voiceText: 'v', translatedText: 'bonjour' })
    expect(t.cached.get('m1')?.translatedText).toBe('bonjour')
  })

  it('answers a second favourite with 已收藏过 and sends the record of a text', async () => {
    const t = setup()
    t.favorites.add.mockResolvedValueOnce({ id: '1', duplicated: true })
    await t.actions.perform({ action: 'favorite', message: text({ isSelf: false, from: 'bob', nick: 'Bobby', avatar: 'b.png' }), conversationKind: 'c2c' })
    expect(t.last()).toEqual(['info:已收藏过'])
    expect(t.favorites.add.mock.calls[0][0]).toMatchObject({ conversationId: 'c2c_bob', msgKey: 'm1', elemType: 1, fromUserId: 'bob', fromName: 'Bob', fromAvatar: 'b.png', msgTime: 1_700_000_000, summary: 'hello', textContent: 'hello' })
  })

  it('deletes through the danger dialog, which cannot close while it works and stays open after a failure', async () => {
    let finish: () => void = () => {}
    const t = setup({ deleteChatMessages: vi.fn(() => new Promise<void>((resolve) => (finish = resolve))) })
    await t.actions.perform({ action: 'delete', message: text(), conversationKind: 'c2c' })
    expect(t.dialog.state).toMatchObject({ open: true, title: '删除消息', message: '确定删除这条消息吗？', confirmText: '删除' })
    const confirming = t.dialog.confirm()
    expect(t.dialog.state.loading).toBe(true)
    t.dialog.close()
    expect(t.dialog.state.open).toBe(true)
    finish()
    await confirming
    expect(t.dialog.state.open).toBe(false)
    expect(t.host.removeMessage).toHaveBeenCalledWith('C2Cbob', 'm1')

    t.ops.deleteChatMessages.mockImplementation(async () => Promise.reject(new Error('')))
    await t.actions.perform({ action: 'delete', message: text(), conversationKind: 'c2c' })
    await t.dialog.confirm()
    expect(t.dialog.state.open).toBe(true)
    expect(t.last()).toEqual(['error:删除消息失败'])
  })

  it('mutes a member for a duration and notes the mute time', async () => {
    const t = setup()
    await t.actions.perform({ action: 'mute', message: text({ conversationID: 'GROUPg1', from: 'u9', nick: 'N', isSelf: false }), conversationKind: 'group' })
    expect(t.host.openMuteDialog).toHaveBeenCalledWith({ groupId: 'g1', userId: 'u9', name: 'N' })
    await t.actions.confirmMute({ groupId: 'g1', userId: 'u9', name: 'N' }, 600)
    expect(t.ops.muteGroupMember).toHaveBeenCalledWith('g1', 'u9', 600)
    expect(t.host.setMemberMuteTime).toHaveBeenCalledWith('g1', 'u9', 1_000_000 + 600)
    expect(t.last()).toEqual(['success:已禁言 N 10 分钟'])
  })

  it('hands reply, retry, forward and voice-to-text on', async () => {
    const t = setup()
    const dispatched: Event[] = []
    const actions = createMessageActions({ host: t.host, ops: () => t.ops as never, favorites: t.favorites, emoji: t.emoji, clipboard: () => t.clipboard, dialog: t.dialog, notify: t.notify, dispatch: (e) => dispatched.push(e) })
    const m = text()
    await actions.perform({ action: 'reply', message: m, conversationKind: 'c2c' })
    await actions.perform({ action: 'retry', message: m, conversationKind: 'c2c' })
    await actions.perform({ action: 'forward', message: m, conversationKind: 'c2c' })
    await actions.perform({ action: 'voiceToText', message: m, conversationKind: 'c2c' })
    expect(t.host.setReplyTarget).toHaveBeenCalledWith(m)
    expect(t.host.retry).toHaveBeenCalledWith(m)
    expect(t.host.forward).toHaveBeenCalledWith(m)
    expect((dispatched[0] as CustomEvent).detail).toBe('m1')
  })
})

describe('favourite image URLs', () => {
  it.each([
    [
      'types 0/1/2',
      { imageInfoArray: [{ type: 0, url: 'https://o' }, { type: 1, url: 'https://l' }, { type: 2, url: 'https://s' }] },
      { media: 'https://o', cover: 'https://l' },
    ],
    [
      'types 1/2/3',
      { imageInfoArray: [{ type: 1, url: 'https://o' }, { type: 2, url: 'https://l' }, { type: 3, url: 'https://s' }] },
      { media: 'https://o', cover: 'https://l' },
    ],
    ['only small (type 4)', { imageList: [{ type: 4, imageUrl: 'https://s' }] }, { media: 'https://s', cover: 'https://s' }],
    ['no http URLs', { imageInfoArray: [{ type: 1, url: 'blob:x' }, { type: 2, url: 'javascript:alert(1)' }] }, { media: '', cover: '' }],
  ])('reads %s', (_name, payload, urls) => {
    const message = text({ type: 'TIMImageElem', rawMessage: { payload }, sdkMessage: null })
    expect(favoriteImageUrls(message)).toEqual(urls)
  })
})
