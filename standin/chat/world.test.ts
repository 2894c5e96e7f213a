import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { ChatWorld, STATUS_UNSUPPORTED_MESSAGE } from './world'
import { createMemoryChatModule } from './memory'
import { EVENT, TYPES } from './constants'
import type { ChatWorldInstance } from './sdk'
import { normalizeChatMessage } from '../../ui/im/messageRecord'
import { RICH_PEER } from './mediaSeed'
import { DEMO1, DEMO2, DEMO_ACCOUNTS, GROUP_APPLY, GROUP_BIG, GROUP_FREE, GROUP_NOTICE, OFFICIAL_ID, PEERS, seedDemoWorld } from './seed'

type Json = Record<string, unknown>
type Answer<T = Json> = Promise<{ code: number; data: T }>
// The double's methods are untyped; tests call them through this.
const sdk = (tim: ChatWorldInstance) => tim as unknown as Record<string, (...args: unknown[]) => unknown>
const received = (userId: string, name: string = EVENT.MESSAGE_RECEIVED) => named(userId, name).flatMap((e) => e.data as Json[])

async function sendText(tim: ChatWorldInstance, to: string, text: string, options: Json = {}): Promise<Json> {
  const message = sdk(tim).createTextMessage({ to, conversationType: TYPES.CONV_C2C, payload: { text }, ...options }) as Json
  await (sdk(tim).sendMessage(message) as Answer)
  return message
}

type Event = { name: string; data: unknown }

let world: ChatWorld
let events: Record<string, Event[]>

async function client(userId: string) {
  const mod = createMemoryChatModule(world)
  const tim = mod.create({ SDKAppID: 1 })
  events[userId] = []
  for (const name of Object.values(EVENT)) tim.on(name, (e) => events[userId].push(e))
  await tim.login({ userID: userId, userSig: `sig-${userId}` })
  await vi.advanceTimersByTimeAsync(0)
  return tim
}

const named = (userId: string, name: string) => events[userId].filter((e) => e.name === name)

beforeEach(() => {
  vi.useFakeTimers()
  world = new ChatWorld()
  events = {}
})
afterEach(() => vi.useRealTimers())

describe('chat world', () => {
  it('delivers a text, counts it unread and reports the read receipt back', async () => {
    const alice = await client('alice')
    const bob = await client('bob')
    const message = (alice.createTextMessage as (o: object) => Record<string, unknown>)({ to: 'bob', conversationType: TYPES.CONV_C2C, payload: { text: 'hi' } })
    const answer = (await (alice.sendMessage as (m: object) => Promise<{ code: number; data: { message: Record<string, unknown> } }>)(message))
    expect(answer.code).toBe(0)
    expect(message.status).toBe('success')
    await vi.advanceTimersByTimeAsync(0)
    const received = named('bob', EVENT.MESSAGE_RECEIVED).flatMap((e) => e.data as Record<string, unknown>[])
    expect(received.map((m) => [m.conversationID, m.flow, (m.payload as { text: string }).text])).toEqual([['C2Calice', 'in', 'hi']])
    expect(named('alice', EVENT.MESSAGE_RECEIVED)).toEqual([])
    expect(named('bob', EVENT.TOTAL_UNREAD_MESSAGE_COUNT_UPDATED).at(-1)?.data).toBe(1)
    expect((bob.getTotalUnreadMessageCount as () => number)()).toBe(1)
    await (bob.setMessageRead as (o: object) => Promise<unknown>)({ conversationID: 'C2Calice' })
    await vi.advanceTimersByTimeAsync(0)
    expect(named('alice', EVENT.MESSAGE_READ_BY_PEER)).toHaveLength(1)
    expect((alice.findMessage as (id: string) => unknown)(String(message.ID))).toBe(message)
  })

  it('fails the next call with a given code, once', async () => {
    const alice = await client('alice')
    world.registerUser({ userID: 'bob' })
    world.failNext('getConversationList', 60008)
    const list = alice.getConversationList as () => Promise<unknown>
    await expect(list()).rejects.toMatchObject({ code: 60008 })
    await expect(list()).resolves.toMatchObject({ code: 0 })
  })

  it('fails a later call after the given number of successful ones', async () => {
    const alice = await client('alice')
    world.failNext('getConversationList', 10004, 'second fails', 1)
    const list = alice.getConversationList as () => Promise<unknown>
    await expect(list()).resolves.toMatchObject({ code: 0 })
    await expect(list()).rejects.toMatchObject({ code: 10004, message: 'second fails' })
    await expect(list()).resolves.toMatchObject({ code: 0 })
  })

  it('drops a method from instances and refuses its calls', async () => {
    world.dropMethod('searchCloudMessages')
    const tim = await client('alice')
    expect(typeof (tim as ChatWorldInstance).searchCloudMessages).toBe('undefined')
    expect(typeof tim.getConversationList).toBe('function')
  })

  it('expires a signature: the session is told and the old signature no longer logs in', async () => {
    const alice = await client('alice')
    world.expireSignature('alice')
    await vi.advanceTimersByTimeAsync(0)
    expect(named('alice', EVENT.KICKED_OUT).map((e) => e.data)).toEqual([{ type: 'userSigExpired' }])
    await expect(alice.login({ userID: 'alice', userSig: 'sig-alice' })).rejects.toMatchObject({ code: 70001 })
    await expect(alice.login({ userID: 'alice', userSig: 'sig-alice-2' })).resolves.toMatchObject({ code: 0 })
  })

  it('runs a group: join request, approval, mute and the muted member refused', async () => {
    const owner = await client('owner')
    const guest = await client('guest')
    await (owner.createGroup as (o: object) => Promise<unknown>)({ groupID: 'g1', name: '车队', type: TYPES.GRP_PUBLIC, joinOption: TYPES.JOIN_OPTIONS_NEED_PERMISSION })
    const join = await (guest.joinGroup as (o: object) => Promise<{ data: { status: string } }>)({ groupID: 'g1', applyMessage: '带我' })
    expect(join.data.status).toBe(TYPES.JOIN_STATUS_WAIT_APPROVAL)
    await vi.advanceTimersByTimeAsync(0)
    const notice = named('owner', EVENT.MESSAGE_RECEIVED).flatMap((e) => e.data as Record<string, unknown>[]).find((m) => m.type === TYPES.MSG_GRP_SYS_NOTICE)
    expect(notice?.conversationID).toBe('@TIM#SYSTEM')
    const apps = await (owner.getGroupApplicationList as () => Promise<{ data: { applicationList: object[] } }>)()
    expect(apps.data.applicationList).toHaveLength(1)
    await (owner.handleGroupApplication as (o: object) => Promise<unknown>)({ handleAction: 'Agree', application: apps.data.applicationList[0] })
    await (owner.setGroupMemberMuteTime as (o: object) => Promise<unknown>)({ groupID: 'g1', userID: 'guest', muteTime: 60 })
    const msg = (guest.createTextMessage as (o: object) => object)({ to: 'g1', conversationType: TYPES.CONV_GROUP, payload: { text: 'x' } })
    await expect((guest.sendMessage as (m: object) => Promise<unknown>)(msg)).rejects.toMatchObject({ code: 10017 })
    expect((msg as { status: string }).status).toBe('fail')
  })

  it('injects messages from users without a session', async () => {
    await client('alice')
    world.injectMessage({ from: 'svc', to: 'alice', type: TYPES.MSG_CUSTOM, payload: { data: '{}' } })
    await vi.advanceTimersByTimeAsync(0)
    expect(named('alice', EVENT.MESSAGE_RECEIVED)).toHaveLength(1)
  })
})

describe('media sends', () => {
  it('upload their bytes before the message leaves, reporting progress; the peer gets an http URL of the bytes', async () => {
    world = new ChatWorld({ fileBase: () => 'http://127.0.0.1:4567' })
    const alice = await client('alice')
    await client('bob')
    world.uploadDelayMs = 1000
    const progress: number[] = []
    const bytes = new Uint8Array([137, 80, 78, 71, 1, 2, 3])
    const file = new File([bytes], 'shot.png', { type: 'image/png' })
    const message = sdk(alice).createImageMessage({ to: 'bob', conversationType: TYPES.CONV_C2C, payload: { file }, onProgress: (p: number) => progress.push(p) }) as Json
    const sending = sdk(alice).sendMessage(message) as Answer
    await vi.advanceTimersByTimeAsync(600)
    expect(message.status).toBe('unSend')
    expect(world.calls('sendMessage')).toHaveLength(0)
    await vi.advanceTimersByTimeAsync(400)
    await sending
    await vi.advanceTimersByTimeAsync(0)
    expect(message.status).toBe('success')
    expect(progress).toEqual([0, 0.5, 1])
    const [got] = received('bob')
    const url = String(((got.payload as Json).imageInfoArray as Json[])[0].url)
    expect(url).toMatch(/^http:\/\/127\.0\.0\.1:4567\/standin-files\/chat\/[^/]+\/shot\.png$/)
    const id = url.split('/').at(-2) ?? ''
    expect([...(world.file(id)?.bytes ?? [])]).toEqual([...bytes])
    expect(world.file(id)?.contentType).toBe('image/png')
  })

  it.each([
    ['createFileMessage', TYPES.MSG_FILE, 'fileUrl', 'a/b:c.pdf', 'a_b_c.pdf'],
    ['createVideoMessage', TYPES.MSG_VIDEO, 'videoUrl', 'clip.mp4', 'clip.mp4'],
    ['createAudioMessage', TYPES.MSG_AUDIO, 'url', 'voice.m4a', 'voice.m4a'],
  ])('%s sends %s with its URL in %s, the stored name cleaned', async (create, type, field, name, stored) => {
    const alice = await client('alice')
    await client('bob')
    const file = new File([new Uint8Array([1, 2, 3])], name)
    const message = sdk(alice)[create]({ to: 'bob', conversationType: TYPES.CONV_C2C, payload: { file } }) as Json
    expect(message.type).toBe(type)
    await (sdk(alice).sendMessage(message) as Answer)
    await vi.advanceTimersByTimeAsync(0)
    const url = String((received('bob')[0].payload as Json)[field])
    expect(decodeURIComponent(url.split('/').at(-1) ?? '')).toBe(stored)
  })
})

describe('what travels', () => {
  it('is the element’s own fields: local previews and blob: URLs stay in the page, the sender keeps its payload object', async () => {
    const alice = await client('alice')
    await client('bob')
    const message = sdk(alice).createVideoMessage({ to: 'bob', conversationType: TYPES.CONV_C2C, payload: { file: new File([new Uint8Array([0, 0, 0, 24])], 'clip.mp4', { type: 'video/mp4' }) } }) as Json
    const payload = message.payload as Json
    Object.assign(payload, { localSnapshotUrl: 'blob:http://page/1', snapshotUrl: 'blob:http://page/2', snapshotWidth: 640 })
    await (sdk(alice).sendMessage(message) as Answer)
    await vi.advanceTimersByTimeAsync(0)
    const got = received('bob')[0].payload as Json
    expect(got).not.toHaveProperty('localSnapshotUrl')
    expect(JSON.stringify(got)).not.toContain('blob:')
    expect(String(got.videoUrl)).toMatch(/^http:/)
    expect(message.payload).toBe(payload)
    expect(payload.localSnapshotUrl).toBe('blob:http://page/1')
  })
})

describe('history and conversation pages', () => {
  it('pages history backwards, 15 at most, with the cursor and the end flag', async () => {
    const alice = await client('alice')
    world.registerUser({ userID: 'bob' })
    for (let i = 1; i <= 40; i += 1) world.addHistory({ from: i % 2 ? 'bob' : 'alice', to: i % 2 ? 'alice' : 'bob', payload: { text: `m${i}` }, timeMs: Date.now() - (100 - i) * 1000 })
    const pages: string[][] = []
    let cursor: string | undefined
    for (;;) {
      const answer = await (sdk(alice).getMessageList({ conversationID: 'C2Cbob', nextReqMessageID: cursor, count: 50 }) as Answer<{ messageList: Json[]; nextReqMessageID: string; isCompleted: boolean }>)
      pages.push(answer.data.messageList.map((m) => String((m.payload as Json).text)))
      if (answer.data.isCompleted) {
        expect(answer.data.nextReqMessageID).toBe('')
        break
      }
      cursor = answer.data.nextReqMessageID
    }
    expect(pages.map((p) => p.length)).toEqual([15, 15, 10])
    expect(pages[0].at(-1)).toBe('m40')
    expect(pages.flat().sort()).toHaveLength(40)
    expect(pages[2][0]).toBe('m1')
  })

  it('puts bulk history before the existing messages, in time order, mixed when asked', async () => {
    world.registerUser({ userID: 'alice' })
    world.addHistory({ from: 'bob', to: 'alice', payload: { text: 'newest' }, timeMs: Date.now() })
    world.bulkHistory('alice', 'C2Cbob', 200, true)
    const all = world.messagesOf('alice', 'C2Cbob')
    expect(all).toHaveLength(201)
    expect((all.at(-1)?.payload as Json).text).toBe('newest')
    expect(all.every((m, i) => i === 0 || Number(m.time) >= Number(all[i - 1].time))).toBe(true)
    expect(new Set(all.map((m) => m.type))).toEqual(new Set([TYPES.MSG_TEXT, TYPES.MSG_IMAGE, TYPES.MSG_FILE, TYPES.MSG_CUSTOM]))
    expect(all.filter((m) => m.from === 'alice').length).toBeGreaterThan(50)
  })

  it.each([
    [100, 40, [40, 40, 20]],
    [60, 60, [60]],
    [3, 40, [3]],
  ])('%i conversations in pages of %i give %j', async (total, count, sizes) => {
    const alice = await client('alice')
    world.bulkConversations('alice', total)
    const got: number[] = []
    let cursor = ''
    for (;;) {
      const { data } = await (sdk(alice).getConversationList({ nextReqMessageID: cursor || undefined, count }) as Answer<{ conversationList: Json[]; nextReqMessageID: string; isFinished: boolean }>)
      got.push(data.conversationList.length)
      if (data.isFinished) break
      cursor = data.nextReqMessageID
    }
    expect(got).toEqual(sizes)
  })

  it('answers a profile for a conversation that has no messages yet', async () => {
    const alice = await client('alice')
    world.registerUser({ userID: 'bob', nick: 'Bob' })
    const { data } = await (sdk(alice).getConversationProfile('C2Cbob') as Answer<{ conversation: Json }>)
    expect(data.conversation).toMatchObject({ conversationID: 'C2Cbob', unreadCount: 0, userProfile: { nick: 'Bob' } })
    await expect(sdk(alice).getConversationProfile('C2Cnobody') as Answer).rejects.toMatchObject({ code: 6017 })
  })
})

describe('changes reach both sides', () => {
  it('a revoke and an edit change the sender object and reach the peer', async () => {
    const alice = await client('alice')
    await client('bob')
    const message = await sendText(alice, 'bob', 'old')
    await (sdk(alice).modifyMessage({ ...message, payload: { text: 'new' } }) as Answer)
    await vi.advanceTimersByTimeAsync(0)
    expect(received('bob', EVENT.MESSAGE_MODIFIED).map((m) => (m.payload as Json).text)).toEqual(['new'])
    expect((message.payload as Json).text).toBe('new')
    await (sdk(alice).revokeMessage(message) as Answer)
    await vi.advanceTimersByTimeAsync(0)
    expect(received('bob', EVENT.MESSAGE_REVOKED).map((m) => m.ID)).toEqual([message.ID])
    expect(message.isRevoked).toBe(true)
  })

  it('the peer revokes and edits without a page: every session of both users hears it', async () => {
    await client('alice')
    await client('bob')
    const sent = world.injectMessage({ from: 'bob', to: 'alice', payload: { text: 'hello' } })
    world.peerEdit(String(sent.ID), 'hello again')
    world.peerRevoke(String(sent.ID))
    await vi.advanceTimersByTimeAsync(0)
    for (const user of ['alice', 'bob']) {
      expect(received(user, EVENT.MESSAGE_MODIFIED).map((m) => [(m.payload as Json).text, JSON.parse(String(m.cloudCustomData)).messageEdited.edited])).toEqual([['hello again', true]])
      expect(received(user, EVENT.MESSAGE_REVOKED).map((m) => m.isRevoked)).toEqual([true])
    }
  })

  it('an edit of another user is refused unless a group administrator makes it', async () => {
    const alice = await client('alice')
    const bob = await client('bob')
    const message = await sendText(alice, 'bob', 'mine')
    await expect(sdk(bob).modifyMessage({ ...message, payload: { text: 'x' } }) as Answer).rejects.toMatchObject({ code: 10007 })
    expect(world.messagesOf('alice', 'C2Cbob').map((m) => (m.payload as Json).text)).toEqual(['mine'])
  })

  it('a merged forward travels by download key; the receiver downloads the messages', async () => {
    const alice = await client('alice')
    const bob = await client('bob')
    const inner = [{ ID: 'x1', type: TYPES.MSG_TEXT, payload: { text: 'one' } }, { ID: 'x2', type: TYPES.MSG_TEXT, payload: { text: 'two' } }]
    const merger = sdk(alice).createMergerMessage({ to: 'bob', conversationType: TYPES.CONV_C2C, payload: { messageList: inner, title: '聊天记录', abstractList: ['a: one'], compatibleText: '请升级' } }) as Json
    await (sdk(alice).sendMessage(merger) as Answer)
    await vi.advanceTimersByTimeAsync(0)
    const [got] = received('bob')
    const payload = got.payload as Json
    expect(payload.messageList).toEqual([])
    expect(String(payload.downloadKey)).not.toBe('')
    const { data } = await (sdk(bob).downloadMergerMessage(got) as Answer)
    expect(((data.payload as Json).messageList as Json[]).map((m) => [m.ID, ((m.messageBody as Json[])[0].payload as Json).text])).toEqual([['x1', 'one'], ['x2', 'two']])
    await expect(sdk(bob).downloadMergerMessage({ ...got, payload: { ...payload, downloadKey: 'nope' } }) as Answer).rejects.toMatchObject({ code: 20022 })
  })
})

describe('receipts, mentions, status and value-added answers', () => {
  it('members read a group message without a page: counts, pushes and reader pages', async () => {
    const owner = await client('owner')
    await (sdk(owner).createGroup({ groupID: 'g', name: 'G', type: TYPES.GRP_PUBLIC, memberList: ['m1', 'm2', 'm3'].map((userID) => ({ userID })) }) as Answer)
    const message = sdk(owner).createTextMessage({ to: 'g', conversationType: TYPES.CONV_GROUP, payload: { text: 'read me' }, needReadReceipt: true }) as Json
    await (sdk(owner).sendMessage(message) as Answer)
    world.readBy(String(message.ID), ['m1', 'm2'])
    await vi.advanceTimersByTimeAsync(0)
    expect(named('owner', EVENT.MESSAGE_READ_RECEIPT_RECEIVED).at(-1)?.data).toEqual([{ groupID: 'g', messageID: message.ID, readCount: 2, unreadCount: 1 }])
    const list = await (sdk(owner).getMessageReadReceiptList([message]) as Answer<{ messageList: Json[] }>)
    expect(list.data.messageList[0].readReceiptInfo).toEqual({ readCount: 2, unreadCount: 1 })
    const first = await (sdk(owner).getGroupMessageReadMemberList({ message, filter: 0, cursor: '', count: 1 }) as Answer<Json>)
    expect(first.data).toMatchObject({ readUserIDList: ['m1'], isCompleted: false, cursor: '1' })
    const second = await (sdk(owner).getGroupMessageReadMemberList({ message, filter: 0, cursor: first.data.cursor, count: 1 }) as Answer<Json>)
    expect(second.data).toMatchObject({ readUserIDList: ['m2'], isCompleted: true, cursor: '' })
    const unread = await (sdk(owner).getGroupMessageReadMemberList({ message, filter: 1, count: 50 }) as Answer<Json>)
    expect(unread.data.unreadUserIDList).toEqual(['m3'])
  })

  it('lists the mentions of a user among a group conversation’s unread messages', async () => {
    const alice = await client('alice')
    world.putGroup({ groupID: 'g', ownerID: 'owner' })
    world.putMember('g', 'alice')
    world.injectMessage({ from: 'owner', groupID: 'g', payload: { text: '@all' }, extra: { atUserList: [TYPES.MSG_AT_ALL] } })
    world.injectMessage({ from: 'owner', groupID: 'g', payload: { text: '@alice' }, extra: { atUserList: ['alice'] } })
    world.injectMessage({ from: 'owner', groupID: 'g', payload: { text: 'both' }, extra: { atUserList: ['alice', TYPES.MSG_AT_ALL] } })
    const { data } = await (sdk(alice).getConversationList() as Answer<{ conversationList: Json[] }>)
    expect((data.conversationList[0].groupAtInfoList as Json[]).map((a) => a.atTypeArray)).toEqual([[TYPES.CONV_AT_ALL], [TYPES.CONV_AT_ME], [TYPES.CONV_AT_ALL_AT_ME]])
    await (sdk(alice).setMessageRead({ conversationID: 'GROUPg' }) as Answer)
    const after = await (sdk(alice).getConversationList() as Answer<{ conversationList: Json[] }>)
    expect(after.data.conversationList[0].groupAtInfoList).toEqual([])
  })

  it('status calls of a plan without the feature answer every user in failureUserList', async () => {
    const alice = await client('alice')
    world.statusUnsupported = true
    for (const method of ['getUserStatus', 'subscribeUserStatus', 'unsubscribeUserStatus']) {
      const { data } = await (sdk(alice)[method]({ userIDList: ['bob', 'carol'] }) as Answer<{ failureUserList: Json[] }>)
      expect(data.failureUserList.map((f) => [f.userID, String(f.message).includes('套餐包不支持')])).toEqual([['bob', true], ['carol', true]])
    }
    expect(STATUS_UNSUPPORTED_MESSAGE).toContain('套餐包不支持')
  })

  it('pushes the status of subscribed users as they come and go', async () => {
    const alice = await client('alice')
    await (sdk(alice).subscribeUserStatus({ userIDList: ['bob'] }) as Answer)
    const bob = await client('bob')
    await (sdk(bob).logout() as Answer)
    await vi.advanceTimersByTimeAsync(0)
    expect(received('alice', EVENT.USER_STATUS_UPDATED).map((s) => s.statusType)).toEqual([TYPES.USER_STATUS_ONLINE, TYPES.USER_STATUS_OFFLINE])
  })

  it('translates and converts voice by fixed rules', async () => {
    const alice = await client('alice')
    await client('bob')
    const { data } = await (sdk(alice).translateText({ sourceTextList: ['你好'], sourceLanguage: 'auto', targetLanguage: 'en' }) as Answer<{ translatedTextList: string[] }>)
    expect(data.translatedTextList).toEqual(['[en] 你好'])
    const voice = world.injectMessage({ from: 'bob', to: 'alice', type: TYPES.MSG_AUDIO, payload: { url: 'http://x/v.m4a', second: 4 } })
    const text = await (sdk(alice).convertVoiceToText({ message: voice, language: 'zh' }) as Answer<{ result: string }>)
    expect(text.data.result).toBe('语音内容（4秒）')
    world.setTranscript(String(voice.ID), '今晚八点')
    expect((await (sdk(alice).convertVoiceToText({ message: voice }) as Answer<{ result: string }>)).data.result).toBe('今晚八点')
    const plain = world.injectMessage({ from: 'bob', to: 'alice', payload: { text: 'x' } })
    await expect(sdk(alice).convertVoiceToText({ message: plain }) as Answer).rejects.toMatchObject({ code: 20001 })
  })

  it('finds messages by substring in cloud search, in pages of conversations', async () => {
    const alice = await client('alice')
    for (const peer of ['b1', 'b2', 'b3']) world.injectMessage({ from: peer, to: 'alice', payload: { text: `Hello ${peer}` } })
    world.injectMessage({ from: 'b1', to: 'alice', type: TYPES.MSG_FILE, payload: { fileName: 'hello.pdf', fileUrl: 'http://x/h.pdf', fileSize: 1 } })
    const { data } = await (sdk(alice).searchCloudMessages({ keywordList: ['HELLO'], keywordListMatchType: 'or', count: 2 }) as Answer<{ totalCount: number; searchResultList: Json[]; cursor: string }>)
    expect(data.totalCount).toBe(4)
    expect(data.searchResultList).toHaveLength(2)
    expect(data.cursor).toBe('2')
    const rest = await (sdk(alice).searchCloudMessages({ keywordList: ['hello'], count: 2, cursor: data.cursor }) as Answer<{ searchResultList: Json[]; cursor: string }>)
    expect(rest.data.searchResultList).toHaveLength(1)
    expect(rest.data.cursor).toBe('')
  })

  it.each([10017, 20007, 120002, 60020, 2998, 60018, 10013, 70001])('fails the next call with code %i, then answers again', async (code) => {
    const alice = await client('alice')
    world.failNext('searchCloudMessages', code)
    await expect(sdk(alice).searchCloudMessages({ keywordList: ['x'] }) as Answer).rejects.toMatchObject({ code })
    await expect(sdk(alice).searchCloudMessages({ keywordList: ['x'] }) as Answer).resolves.toMatchObject({ code: 0 })
  })

  it('typing signals reach the online peer only and are never stored', async () => {
    await client('alice')
    world.typing('bob', 'alice', true)
    await vi.advanceTimersByTimeAsync(0)
    const [signal] = received('alice')
    expect(JSON.parse(String((signal.payload as Json).data))).toMatchObject({ businessID: 'user_typing_status', typingStatus: 1 })
    expect(world.messagesOf('alice', 'C2Cbob')).toEqual([])
  })
})

describe('the demo seed', () => {
  beforeEach(() => {
    world = new ChatWorld({ seed: seedDemoWorld })
  })

  it('gives the seeded videos covers the client reads', () => {
    const videos = world.messagesOf(DEMO1, `C2C${RICH_PEER}`).filter((message) => message.type === TYPES.MSG_VIDEO)
    expect(videos).toHaveLength(2)
    for (const video of videos) expect(normalizeChatMessage(video, { loginUserId: DEMO1 })?.videoSnapshotUrl).toMatch(/\/standin-files\/media\/.+\.jpg$/)
  })

  it.each(DEMO_ACCOUNTS)('gives %s a dozen and more conversations of every kind', async (me) => {
    const tim = await client(me)
    const { data } = await (sdk(tim).getConversationList() as Answer<{ conversationList: Json[] }>)
    const list = data.conversationList
    expect(list.length).toBeGreaterThanOrEqual(12)
    const pinned = list.filter((c) => c.isPinned).map((c) => c.conversationID)
    expect(list.slice(0, pinned.length).every((c) => c.isPinned)).toBe(true)
    expect(pinned).toContain(`C2C${OFFICIAL_ID}`)
    const byId = new Map(list.map((c) => [String(c.conversationID), c]))
    expect(byId.get(`GROUP${GROUP_BIG}`)).toMatchObject({ unreadCount: 120, messageRemindType: TYPES.MSG_REMIND_ACPT_NOT_NOTE })
    expect(byId.get(`C2C${PEERS[1][0]}`)?.unreadCount).toBe(30)
    expect((byId.get(`GROUP${GROUP_FREE}`)?.groupAtInfoList as Json[]).map((a) => a.atTypeArray)).toEqual([[TYPES.CONV_AT_ALL], [TYPES.CONV_AT_ME]])
    const roles = list.filter((c) => c.type === TYPES.CONV_GROUP).map((c) => ((c.groupProfile as Json).selfInfo as Json).role)
    expect(new Set(roles)).toEqual(new Set(['Owner', 'Admin', 'Member']))
    const kinds = new Set(list.flatMap((c) => world.messagesOf(me, String(c.conversationID)).map((m) => (m.type === TYPES.MSG_CUSTOM ? JSON.parse(String((m.payload as Json).data)).type : m.type))))
    for (const kind of [TYPES.MSG_TEXT, TYPES.MSG_IMAGE, TYPES.MSG_FILE, TYPES.MSG_LOCATION, TYPES.MSG_GRP_TIP, 'bv_card', 'bv_sticker']) expect(kinds).toContain(kind)
    const all = list.flatMap((c) => world.messagesOf(me, String(c.conversationID)))
    expect(all.some((m) => m.isRevoked)).toBe(true)
    expect(all.some((m) => m.isModified)).toBe(true)
    const days = new Set(all.map((m) => new Date(Number(m.time) * 1000).toDateString()))
    expect(days.size).toBeGreaterThanOrEqual(5)
    const texts = all.map((m) => String((m.payload as Json).text ?? ''))
    expect(texts.some((t) => /https:\/\/\S+.*https:\/\//.test(t))).toBe(true)
    expect(texts.some((t) => /\[e:\w+\]/.test(t))).toBe(true)
    expect(texts.some((t) => /138\d{8}|138-\d{4}-\d{4}/.test(t))).toBe(true)
  })

  it('has a large group with a muted member, a group muted for all and an approval group', async () => {
    const d1 = await client(DEMO1)
    const d2 = await client(DEMO2)
    const big = await (sdk(d1).getGroupProfile({ groupID: GROUP_BIG }) as Answer<{ group: Json }>)
    expect(Number(big.data.group.memberCount)).toBeGreaterThanOrEqual(60)
    const members = await (sdk(d1).getGroupMemberProfile({ groupID: GROUP_BIG, userIDList: [PEERS[4][0]] }) as Answer<{ memberList: Json[] }>)
    expect(Number(members.data.memberList[0].muteUntil) * 1000).toBeGreaterThan(Date.now())
    const muted = sdk(d1).createTextMessage({ to: GROUP_NOTICE, conversationType: TYPES.CONV_GROUP, payload: { text: 'hi' } }) as Json
    await expect(sdk(d1).sendMessage(muted) as Answer).rejects.toMatchObject({ code: 10017 })

    const join = await (sdk(d1).joinGroup({ groupID: GROUP_APPLY, applyMessage: '想进营' }) as Answer<{ status: string }>)
    expect(join.data.status).toBe(TYPES.JOIN_STATUS_WAIT_APPROVAL)
    await vi.advanceTimersByTimeAsync(0)
    expect(received(DEMO2).filter((m) => m.type === TYPES.MSG_GRP_SYS_NOTICE).map((m) => (m.payload as Json).operationType)).toEqual([1])
    const apps = await (sdk(d2).getGroupApplicationList() as Answer<{ applicationList: Json[] }>)
    expect(apps.data.applicationList.map((a) => [a.applicant, a.note])).toEqual([[DEMO1, '想进营']])
    await (sdk(d2).handleGroupApplication({ handleAction: 'Agree', application: apps.data.applicationList[0] }) as Answer)
    await vi.advanceTimersByTimeAsync(0)
    const tip = received(DEMO2).find((m) => m.type === TYPES.MSG_GRP_TIP)
    expect(tip?.payload).toMatchObject({ operationType: TYPES.GRP_TIP_MBR_JOIN, memberList: [{ userID: DEMO1, nick: '演示用户一' }] })
    expect(received(DEMO1).filter((m) => m.type === TYPES.MSG_GRP_SYS_NOTICE).map((m) => (m.payload as Json).operationType)).toEqual([2])
  })

  it('comes back whole after a clear', async () => {
    await client(DEMO1)
    world.bulkConversations(DEMO1, 5)
    const before = world.conversationsOf(DEMO2).length
    world.clear()
    world.ensureSeeded()
    expect(world.conversationsOf(DEMO1).some((c) => String(c.conversationID).startsWith('C2Cbulk_'))).toBe(false)
    expect(world.conversationsOf(DEMO2)).toHaveLength(before)
  })
})

describe('conversation events', () => {
  it('carry the whole list after every change, as the SDK sends it', async () => {
    const alice = await client('alice')
    for (const peer of ['b1', 'b2', 'b3']) world.injectMessage({ from: peer, to: 'alice', payload: { text: peer } })
    await (sdk(alice).pinConversation({ conversationID: 'C2Cb1', isPinned: true }) as Answer)
    await vi.advanceTimersByTimeAsync(0)
    const last = named('alice', EVENT.CONVERSATION_LIST_UPDATED).at(-1)?.data as Json[]
    expect(last.map((c) => [c.conversationID, c.isPinned])).toEqual([['C2Cb1', true], ['C2Cb3', false], ['C2Cb2', false]])
    expect(named('alice', EVENT.TOTAL_UNREAD_MESSAGE_COUNT_UPDATED).at(-1)?.data).toBe(3)
    await (sdk(alice).setMessageRemindType({ userIDList: ['b2'], messageRemindType: TYPES.MSG_REMIND_ACPT_NOT_NOTE }) as Answer)
    await vi.advanceTimersByTimeAsync(0)
    expect(named('alice', EVENT.TOTAL_UNREAD_MESSAGE_COUNT_UPDATED).at(-1)?.data).toBe(2)
  })
})

describe('group profile changes', () => {
  it('keep custom fields and tell members in one tip with the changed fields', async () => {
    const owner = await client('owner')
    await client('member')
    await (sdk(owner).createGroup({ groupID: 'g', name: 'G', type: TYPES.GRP_PUBLIC, memberList: [{ userID: 'member' }] }) as Answer)
    const { data } = await (sdk(owner).updateGroupProfile({ groupID: 'g', name: '群聊创建指南', muteAllMembers: true, groupCustomField: [{ key: 'game', value: 'moba' }, { key: ' ', value: 'x' }] }) as Answer<{ group: Json }>)
    expect(data.group).toMatchObject({ name: '群聊创建指南', muteAllMembers: true, groupCustomField: [{ key: 'game', value: 'moba' }] })
    await vi.advanceTimersByTimeAsync(0)
    const tip = received('member').find((m) => m.type === TYPES.MSG_GRP_TIP && (m.payload as Json).operationType === TYPES.GRP_TIP_GRP_PROFILE_UPDATED)
    expect(((tip?.payload as Json).groupChangeInfoList as Json[]).map((c) => c.type)).toEqual([3, 6, 0])
    expect((tip?.payload as Json).operatorInfo).toMatchObject({ userID: 'owner' })
  })
})

describe('every remote method answers the package envelope on the seed', () => {
  // Each row: method, arguments (given the demo 1 instance and a message of its own), keys of `data`.
  type Row = [string, (own: Json) => unknown[], string[]]
  const rows: Row[] = [
    ['getConversationList', () => [{ count: 5 }], ['conversationList', 'nextReqMessageID', 'isFinished']],
    ['getConversationProfile', () => [`C2C${PEERS[0][0]}`], ['conversation']],
    ['getMessageList', () => [{ conversationID: `GROUP${GROUP_FREE}` }], ['messageList', 'nextReqMessageID', 'isCompleted']],
    ['setMessageRead', () => [{ conversationID: `C2C${PEERS[1][0]}` }], []],
    ['setConversationDraft', () => [{ conversationID: `C2C${PEERS[2][0]}`, draftText: '草稿' }], []],
    ['pinConversation', () => [{ conversationID: `C2C${PEERS[2][0]}`, isPinned: true }], []],
    ['setMessageRemindType', () => [{ groupID: GROUP_FREE, messageRemindType: TYPES.MSG_REMIND_ACPT_NOT_NOTE }], []],
    ['deleteConversation', () => [{ conversationIDList: [`C2C${PEERS[6][0]}`], clearHistoryMessage: false }], ['conversationIDList']],
    ['clearHistoryMessage', () => [`C2C${PEERS[7][0]}`], []],
    ['deleteMessage', (own) => [[own]], ['messageList']],
    ['getMessageReadReceiptList', (own) => [[own]], ['messageList']],
    ['sendMessageReadReceipt', () => [[]], []],
    ['getMyProfile', () => [], ['userID', 'nick', 'avatar', 'gender']],
    ['getUserProfile', () => [{ userIDList: [DEMO2, 'nobody'] }], ['0']],
    ['getFriendProfile', () => [{ userIDList: [DEMO2] }], ['friendList', 'failureUserIDList']],
    ['updateMyProfile', () => [{ nick: '新昵称', gender: TYPES.GENDER_FEMALE }], ['nick', 'gender']],
    ['getUserStatus', () => [{ userIDList: [DEMO2] }], ['successUserList', 'failureUserList']],
    ['subscribeUserStatus', () => [{ userIDList: [DEMO2] }], ['failureUserList']],
    ['unsubscribeUserStatus', () => [], ['failureUserList']],
    ['getGroupList', () => [], ['groupList']],
    ['getGroupProfile', () => [{ groupID: GROUP_BIG }], ['group']],
    ['searchGroupByID', () => [GROUP_APPLY], ['group']],
    ['getGroupAttributes', () => [{ groupID: GROUP_FREE, keyList: [] }], ['groupAttributes']],
    ['getGroupOnlineMemberCount', () => [GROUP_FREE], ['memberCount']],
    ['getGroupMemberList', () => [{ groupID: GROUP_BIG, count: 100, offset: 0 }], ['memberList', 'offset']],
    ['getGroupMemberProfile', () => [{ groupID: GROUP_BIG, userIDList: [DEMO2] }], ['memberList']],
    ['setGroupMemberNameCard', () => [{ groupID: GROUP_FREE, userID: DEMO1, nameCard: '指挥' }], ['group']],
    ['setGroupMemberMuteTime', () => [{ groupID: GROUP_FREE, userID: PEERS[5][0], muteTime: 60 }], ['group', 'member']],
    ['setGroupMemberRole', () => [{ groupID: GROUP_FREE, userID: PEERS[5][0], role: 'Admin' }], ['group']],
    ['addGroupMember', () => [{ groupID: GROUP_FREE, userIDList: [PEERS[7][0]] }], ['successUserIDList', 'existedUserIDList', 'group']],
    ['deleteGroupMember', () => [{ groupID: GROUP_FREE, userIDList: [PEERS[7][0]] }], ['group', 'userIDList']],
    ['updateGroupProfile', () => [{ groupID: GROUP_FREE, notification: '新公告' }], ['group']],
    ['getGroupApplicationList', () => [], ['applicationList']],
    ['quitGroup', () => [GROUP_NOTICE], ['groupID']],
    ['createGroup', () => [{ name: '新群', type: TYPES.GRP_PUBLIC, memberList: [{ userID: DEMO2 }] }], ['group']],
    ['searchCloudMessages', () => [{ keywordList: ['攻略'] }], ['totalCount', 'searchResultList', 'cursor']],
    ['searchCloudUsers', () => [{ keywordList: ['陈'] }], ['totalCount', 'searchResultList', 'cursor']],
    ['searchCloudGroups', () => [{ keywordList: ['车队'] }], ['totalCount', 'searchResultList', 'cursor']],
    ['searchCloudGroupMembers', () => [{ keywordList: ['车队成员0'], groupIDList: [GROUP_BIG] }], ['totalCount', 'searchResultList', 'cursor']],
    ['translateText', () => [{ sourceTextList: ['hi'], sourceLanguage: 'auto', targetLanguage: 'zh' }], ['translatedTextList']],
    ['revokeMessage', (own) => [own], ['message']],
  ]

  it.each(rows)('%s', async (method, args, keys) => {
    world = new ChatWorld({ seed: seedDemoWorld })
    const tim = await client(DEMO1)
    const own = await sendText(tim, DEMO2, '自己的消息')
    const answer = (await (sdk(tim)[method](...args(own)) as Answer)) as { code: number; data: Json }
    expect(answer.code).toBe(0)
    expect(Object.keys(answer.data)).toEqual(expect.arrayContaining(keys))
  })

  it('covers every remote method but the session, send, change and value-added ones tested above', async () => {
    const covered = new Set([...rows.map((r) => r[0]), 'login', 'logout', 'sendMessage', 'resendMessage', 'modifyMessage', 'downloadMergerMessage', 'convertVoiceToText',
      'getGroupMessageReadMemberList', 'joinGroup', 'handleGroupApplication', 'dismissGroup', 'changeGroupOwner'])
    expect(new ChatWorld().remoteMethods().filter((m) => !covered.has(m))).toEqual([])
  })

  it('hands the owner role on and dismisses a group', async () => {
    world = new ChatWorld({ seed: seedDemoWorld })
    const d2 = await client(DEMO2)
    await client(DEMO1)
    await (sdk(d2).changeGroupOwner({ groupID: GROUP_APPLY, newOwnerID: PEERS[1][0] }) as Answer)
    expect(world.groups.get(GROUP_APPLY)?.ownerID).toBe(PEERS[1][0])
    await expect(sdk(d2).dismissGroup(GROUP_APPLY) as Answer).rejects.toMatchObject({ code: 10007 })
    const d1 = sdk(await client(DEMO1))
    await (d1.dismissGroup(GROUP_FREE) as Answer)
    await vi.advanceTimersByTimeAsync(0)
    expect(world.groups.has(GROUP_FREE)).toBe(false)
    expect(received(DEMO2).filter((m) => m.type === TYPES.MSG_GRP_SYS_NOTICE).map((m) => (m.payload as Json).operationType)).toContain(5)
  })
})
