import { beforeEach, describe, expect, it, vi } from 'vitest'
import { resetStorageForTests, storage, StorageKeys } from '@/core/storage'
import type { ChatMessage } from '@/im'
import { createSendPipeline } from './sendPipeline'
import type { GiftPickerRequest, GiftPort, MediaPort, OpenConversation, SendHost, SendOps } from './sendPorts'

vi.mock('./replyReference', () => ({
  buildReplyCloudCustomData: (target: ChatMessage) => JSON.stringify({ messageReply: { messageID: target.messageID, version: 1 } }),
}))

const msg = (id: string, over: Partial<ChatMessage> = {}) => ({ messageID: id, conversationID: 'C2Cbob', status: 'unSend', videoUrl: '', ...over }) as ChatMessage

function fakeHost(conversation: OpenConversation | null = { id: 'C2Cbob', kind: 'c2c', userId: 'bob', title: 'Bob' }) {
  const lists = new Map<string, ChatMessage[]>()
  const state = { reply: null as ChatMessage | null, composer: 'draft', admin: false }
  const list = (id: string) => lists.get(id) ?? []
  const host: SendHost = {
    conversation: () => conversation,
    selfUserId: () => 'me',
    selfName: () => 'Me',
    selfAvatar: () => '',
    allowAdminActions: () => state.admin,
    needReadReceipt: () => true,
    isOfficialConversation: () => false,
    replyTarget: () => state.reply,
    setReplyTarget: (m) => (state.reply = m),
    clearComposer: () => (state.composer = ''),
    append: (id, m) => lists.set(id, [...list(id), m]),
    replace: (id, oldId, m) => {
      const current = list(id)
      const index = current.findIndex((x) => x.messageID === oldId)
      if (index < 0) lists.set(id, [...current, m])
      else lists.set(id, current.map((x, i) => (i === index ? m : x)))
    },
    patch: (id, messageId, patch) => lists.set(id, list(id).map((x) => (x.messageID === messageId ? { ...x, ...patch } : x))),
    remove: (id, messageId) => lists.set(id, list(id).filter((x) => x.messageID !== messageId)),
    find: (id, messageId) => list(id).find((x) => x.messageID === messageId) ?? null,
  }
  return { host, state, list }
}

type Send = (input: { onCreated?: (m: ChatMessage) => void; cloudCustomData?: string }) => Promise<ChatMessage>

function fakeOps(overrides: Partial<Record<keyof SendOps, unknown>> = {}) {
  const created = (id: string): Send => async (input) => {
    input.onCreated?.(msg(id))
    return msg(id, { status: 'success' })
  }
  const base = {
    sendTextMessage: vi.fn(created('t1')),
    sendStickerMessage: vi.fn(created('s1')),
    sendImageMessage: vi.fn(created('i1')),
    sendVideoMessage: vi.fn(created('v1')),
    sendFileMessage: vi.fn(created('f1')),
    sendGiftMessage: vi.fn(created('g1')),
    sendTypingStatusMessage: vi.fn(async () => {}),
    resendMessage: vi.fn(async (m: ChatMessage) => ({ ...m, status: 'success' })),
    findMessage: vi.fn((): ChatMessage | null => null),
  }
  return Object.assign(base, overrides) as typeof base
}

const media: MediaPort = {
  pickImageMessageSource: async () => null,
  pickVideoMessageSource: async () => null,
  pickFileMessageSource: async () => null,
  prepareImageMessageAsset: async (source) => ({ file: source.file, fileName: source.file.name, fileSize: source.file.size, mimeType: '', extension: '', sourcePath: '', imageWidth: 10, imageHeight: 20, localImageUrl: 'blob:x' }),
  prepareVideoMessageAsset: async () => Promise.reject(new Error('unused')),
  prepareFileMessageAsset: (source) => ({ file: source.file, fileName: source.file.name, fileSize: source.file.size, mimeType: '', extension: '', sourcePath: '' }),
  imageSourceFromFile: (file) => ({ file, sourcePath: '', inputElement: null, dispose: () => {} }),
  isVideoMessageFile: () => true,
  createTrackedObjectUrl: () => 'blob:local',
}

function setup(opsOverrides: Partial<Record<keyof SendOps, unknown>> = {}, gifts: GiftPort | null = null, conversation?: OpenConversation) {
  const fake = fakeHost(conversation)
  const ops = fakeOps(opsOverrides)
  const notify = { error: vi.fn(), warning: vi.fn(), info: vi.fn() }
  const pipeline = createSendPipeline({ host: fake.host, ops: () => ops as unknown as SendOps, media, gifts, notify })
  return { ...fake, ops, notify, pipeline }
}

describe('sending text', () => {
  it('shows the message at once as unSend, clears the composer, then takes the sent form', async () => {
    let seen: ChatMessage[] = []
    const t = setup()
    t.ops.sendTextMessage.mockImplementation(async (input: { onCreated?: (m: ChatMessage) => void }) => {
      input.onCreated?.(msg('t1'))
      seen = t.list('C2Cbob')
      return msg('t1', { status: 'success' })
    })
    await t.pipeline.sendText({ text: ' hi\r\nthere ' })
    expect(seen.map((m) => m.status)).toEqual(['unSend'])
    expect(t.list('C2Cbob').map((m) => m.status)).toEqual(['success'])
    expect(t.state.composer).toBe('')
    expect(t.ops.sendTextMessage.mock.calls[0][0]).toMatchObject({ text: 'hi\nthere', conversationID: 'C2Cbob', userID: 'bob', needReadReceipt: true })
  })

  it('sends nothing for blanks and keeps the composer text', async () => {
    const t = setup()
    await t.pipeline.sendText({ text: '  \n \r\n ' })
    expect(t.ops.sendTextMessage).not.toHaveBeenCalled()
    expect(t.state.composer).toBe('draft')
  })

  it('marks a created message failed and shows the service text', async () => {
    const t = setup({
      sendTextMessage: vi.fn(async (input: { onCreated?: (m: ChatMessage) => void }) => {
        input.onCreated?.(msg('t1'))
        throw new Error('网络异常')
      }),
    })
    await t.pipeline.sendText({ text: 'hi' })
    expect(t.list('C2Cbob')[0].status).toBe('fail')
    expect(t.notify.error).toHaveBeenCalledWith('网络异常')
  })

  it('puts the reply target back when the SDK never created the message', async () => {
    const t = setup({ sendTextMessage: vi.fn(async () => Promise.reject(new Error(''))) })
    const target = msg('quoted')
    t.state.reply = target
    await t.pipeline.sendText({ text: 'hi' })
    expect(t.state.reply).toBe(target)
    expect(t.notify.error).toHaveBeenCalledWith('发送消息失败')
    expect(t.state.composer).toBe('draft')
  })

  it('does not put it back over a target chosen meanwhile', async () => {
    const t = setup()
    const other = msg('other')
    t.ops.sendTextMessage.mockImplementation(async () => {
      t.state.reply = other
      throw new Error('x')
    })
    t.state.reply = msg('quoted')
    await t.pipeline.sendText({ text: 'hi' })
    expect(t.state.reply).toBe(other)
  })

  it('writes the reply into the cloud data and clears the target', async () => {
    const t = setup()
    t.state.reply = msg('quoted')
    await t.pipeline.sendText({ text: 'hi' })
    expect(JSON.parse(t.ops.sendTextMessage.mock.calls[0][0].cloudCustomData ?? '')).toEqual({ messageReply: { messageID: 'quoted', version: 1 } })
    expect(t.state.reply).toBeNull()
  })

  it('a quick phrase keeps the reply target and the composer text', async () => {
    const t = setup()
    const target = msg('quoted')
    t.state.reply = target
    await t.pipeline.sendText({ text: 'phrase', quickPhrase: true })
    expect(t.state.reply).toBe(target)
    expect(t.state.composer).toBe('draft')
    expect(t.ops.sendTextMessage.mock.calls[0][0].cloudCustomData).toBeUndefined()
  })

  it('refuses @everyone from a plain group member', async () => {
    const t = setup({}, null, { id: 'GROUPg1', kind: 'group' })
    await t.pipeline.sendText({ text: '@所有人 hi', atAll: true })
    expect(t.notify.warning).toHaveBeenCalledWith('仅群主或管理员可 @所有人')
    t.state.admin = true
    await t.pipeline.sendText({ text: '@所有人 hi', atAll: true, atUserList: ['u1'] })
    expect(t.ops.sendTextMessage.mock.calls[0][0]).toMatchObject({ atAll: true, atUserList: ['u1'], userID: undefined })
  })

  it('sends nothing without an open conversation', async () => {
    const t = setup({}, null, undefined)
    const none = createSendPipeline({ host: { ...t.host, conversation: () => null }, ops: () => t.ops as unknown as SendOps, media, notify: t.notify })
    await none.sendText({ text: 'hi' })
    expect(t.ops.sendTextMessage).not.toHaveBeenCalled()
  })
})

describe('attachment batches', () => {
  it('goes on with the next attachment after a failing image', async () => {
    const t = setup({ sendImageMessage: vi.fn(async () => Promise.reject(new Error('图片坏了'))) })
    const file = (name: string) => new File(['x'], name)
    await t.pipeline.sendAttachments({
      text: { text: 'caption' },
      attachments: [
        { kind: 'image', file: file('a.png') },
        { kind: 'file', file: file('b.pdf') },
      ],
    })
    expect(t.notify.error).toHaveBeenCalledWith('图片坏了')
    expect(t.ops.sendFileMessage).toHaveBeenCalledTimes(1)
    expect(t.list('C2Cbob').map((m) => [m.messageID, m.status])).toEqual([
      ['t1', 'success'],
      ['f1', 'success'],
    ])
  })

  it('marks the file placeholder failed when sending fails before the SDK made a message', async () => {
    const t = setup({ sendFileMessage: vi.fn(async () => Promise.reject(new Error(''))) })
    await t.pipeline.sendAttachments({ attachments: [{ kind: 'file', file: new File(['x'], 'b.pdf') }] })
    const [placeholder] = t.list('C2Cbob')
    expect(placeholder.messageID).toMatch(/^local-file-\d+-[a-z0-9]{6}$/)
    expect(placeholder).toMatchObject({ status: 'fail', type: 'TIMFileElem', fileName: 'b.pdf', previewText: '文件', isSelf: true })
    expect(t.notify.error).toHaveBeenCalledWith('发送文件失败')
  })
})

describe('retry', () => {
  it('resends once per id at a time and clears the failed mark', async () => {
    let finish: (m: ChatMessage) => void = () => {}
    const t = setup({ resendMessage: vi.fn(() => new Promise<ChatMessage>((resolve) => (finish = resolve))) })
    t.host.append('C2Cbob', msg('m1', { status: 'fail' }))
    const first = t.pipeline.retry(msg('m1', { status: 'fail' }))
    void t.pipeline.retry(msg('m1', { status: 'fail' }))
    expect(t.list('C2Cbob')[0].status).toBe('unSend')
    finish(msg('m1', { status: 'success' }))
    await first
    expect(t.ops.resendMessage).toHaveBeenCalledTimes(1)
    expect(t.list('C2Cbob')[0].status).toBe('success')
  })

  it('marks it failed again on failure', async () => {
    const t = setup({ resendMessage: vi.fn(async () => Promise.reject(new Error(''))) })
    t.host.append('C2Cbob', msg('m1', { status: 'fail' }))
    await t.pipeline.retry(msg('m1'))
    expect(t.list('C2Cbob')[0].status).toBe('fail')
    expect(t.notify.error).toHaveBeenCalledWith('发送失败')
  })
})

describe('gifts', () => {
  const rose = { id: 7, name: '玫瑰' }
  beforeEach(() => {
    resetStorageForTests()
    localStorage.clear()
    storage.set(StorageKeys.activeUserId, 'u1')
  })

  function giftPort(script: (request: GiftPickerRequest) => Promise<void>) {
    const port = {
      pickGiftReceiver: vi.fn(async () => ({ imUserId: 'ann', displayName: 'Ann' })),
      send: vi.fn(async (_input: { requestId: string }) => ({ customElemData: '{"type":"bv_gift"}' })),
      openGiftPicker: vi.fn(async (request: GiftPickerRequest) => {
        await script(request).catch(() => {})
        return null
      }),
    }
    return port
  }

  it('a paid gift whose delivery failed is offered again after a restart, without a second payment', async () => {
    const first = giftPort(async (request) => {
      const result = await request.send(rose, '123456')
      await request.deliver(rose, result)
    })
    const before = setup({
      sendGiftMessage: vi.fn(async (input: { onCreated?: (m: ChatMessage) => void }) => {
        input.onCreated?.(msg('g-failed'))
        throw new Error('发送礼物失败')
      }),
    }, first)
    await before.pipeline.openGift()
    expect(first.send).toHaveBeenCalledTimes(1)
    expect(before.list('C2Cbob').map((m) => m.status)).toEqual(['fail'])

    // A new pipeline is a restarted home view: only storage carries the pending delivery over.
    const pendingSeen: unknown[] = []
    const second = giftPort(async (request) => {
      pendingSeen.push(request.pending)
      if (request.pending) await request.deliver(request.pending.gift, request.pending.result)
    })
    const after = setup({}, second)
    after.host.append('C2Cbob', msg('g-failed', { status: 'fail' }))
    await after.pipeline.openGift()
    expect(pendingSeen).toEqual([{ gift: rose, result: { customElemData: '{"type":"bv_gift"}' } }])
    expect(second.send).not.toHaveBeenCalled()
    expect(after.list('C2Cbob').map((m) => [m.messageID, m.status])).toEqual([['g1', 'success']])
    expect(after.ops.sendGiftMessage.mock.calls[0][0]).toMatchObject({ summary: '[礼物] 玫瑰', customElemData: '{"type":"bv_gift"}' })
    expect(storage.get('im_pending_gift_deliveries_u1')).toBeNull()
  })

  it('keeps pending deliveries per user', async () => {
    const port = giftPort(async (request) => {
      await request.send(rose, '123456')
    })
    const t = setup({}, port)
    await t.pipeline.openGift()
    expect(storage.get('im_pending_gift_deliveries_u1')).toContain('"bob"')
    storage.set(StorageKeys.activeUserId, 'u2')
    const seen: unknown[] = []
    const other = setup({}, giftPort(async (request) => void seen.push(request.pending)))
    await other.pipeline.openGift()
    expect(seen).toEqual([null])
  })

  it('a gift sent in another conversation while one answer is lost leaves the lost one\'s id for its retry', async () => {
    const ids: string[] = []
    const port = giftPort(async (request) => void (await request.send(rose, '1')))
    port.send.mockImplementation(async (input: { requestId: string }) => {
      ids.push(input.requestId)
      if (ids.length === 1) throw new Error('timeout')
      return { customElemData: '' }
    })
    const t = setup({}, port)
    const bob = t.host.conversation()
    await t.pipeline.openGift()
    t.host.conversation = () => ({ id: 'C2Ccarol', kind: 'c2c', userId: 'carol', title: 'Carol' })
    await t.pipeline.openGift()
    t.host.conversation = () => bob
    await t.pipeline.openGift()
    expect(ids).toHaveLength(3)
    expect(ids[1]).not.toBe(ids[0])
    expect(ids[2]).toBe(ids[0])
  })

  it('a retried payment reuses its request id; the next purchase gets a new one', async () => {
    const ids: string[] = []
    let attempt = 0
    const port = giftPort(async (request) => {
      await request.send(rose, '1').catch(() => {})
      await request.send(rose, '1')
      await request.send(rose, '1')
    })
    port.send.mockImplementation(async (input: { requestId: string }) => {
      ids.push(input.requestId)
      attempt += 1
      if (attempt === 1) throw new Error('timeout')
      return { customElemData: '' }
    })
    const t = setup({}, port)
    await t.pipeline.openGift()
    expect(ids).toHaveLength(3)
    expect(ids[0]).toBe(ids[1])
    expect(ids[2]).not.toBe(ids[1])
    expect(ids[0]).toMatch(/^\d{13}\d{1,3}$/)
  })

  it('asks a group for the receiver and sends the group scene', async () => {
    const port = giftPort(async (request) => {
      await request.send(rose, '1')
    })
    const t = setup({}, port, { id: 'GROUPg1', kind: 'group', title: 'G' })
    await t.pipeline.openGift()
    expect(port.pickGiftReceiver).toHaveBeenCalledWith('g1', 'me')
    expect(port.send.mock.calls[0][0]).toMatchObject({ scene: 'group', groupId: 'g1', conversationId: 'group_g1', receiverImUserId: 'ann', giftId: '7' })
  })
})

describe('typing signals', () => {
  it('passes them on only with both ids', () => {
    const t = setup()
    t.pipeline.typingStatusChange({ conversationId: 'C2Cbob', userId: 'bob', isTyping: true })
    t.pipeline.typingStatusChange({ conversationId: 'C2Cbob', userId: '', isTyping: true })
    expect(t.ops.sendTypingStatusMessage).toHaveBeenCalledTimes(1)
    expect(t.ops.sendTypingStatusMessage).toHaveBeenCalledWith({ conversationID: 'C2Cbob', userID: 'bob', isTyping: true })
  })
})
