import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { ChatWorld } from './world'
import { createMemoryChatModule } from './memory'
import { EVENT, TYPES } from './constants'
import type { ChatWorldInstance } from './sdk'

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
