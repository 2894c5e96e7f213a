// @vitest-environment node
// The chat world must stay interchangeable with the real SDK package: same event names, same
// constants, and only methods the package has. The package is read without creating an instance
// (an instance dials the vendor's cloud at once).
import { readFileSync } from 'node:fs'
import { createRequire } from 'node:module'
import { describe, expect, it } from 'vitest'
import { EVENT, TYPES } from './constants'
import { ChatWorld } from './world'
import { createMemoryChatModule } from './memory'
import { LOCAL_METHODS, REMOTE_METHODS } from './sdk'

const require = createRequire(import.meta.url)

function realModule(): { EVENT: Record<string, string>; TYPES: Record<string, unknown>; create: unknown } {
  const log = console.log
  console.log = () => {}
  try {
    return require('@tencentcloud/chat') as ReturnType<typeof realModule>
  } finally {
    console.log = log
  }
}

/** Method names of the SDK instance class, read from the package's own declarations. */
function realInstanceMethods(): Set<string> {
  const text = readFileSync(require.resolve('@tencentcloud/chat/index.d.ts'), 'utf8')
  const start = text.indexOf('export declare class ChatSDK {')
  const end = text.indexOf('\n}', start)
  const body = text.slice(start, end)
  return new Set([...body.matchAll(/^ {2}([A-Za-z]+)\(/gm)].map((m) => m[1]))
}

/** Field names of an interface of the package's declarations. */
function realInterfaceFields(name: string): string[] {
  const text = readFileSync(require.resolve('@tencentcloud/chat/index.d.ts'), 'utf8')
  const start = text.indexOf(`export declare interface ${name} {`)
  const body = text.slice(start, text.indexOf('\n}', start))
  return [...body.matchAll(/^ {2}([A-Za-z]+)\??:/gm)].map((m) => m[1])
}

/** The SDK methods the chat session and its later operations call. */
const METHODS_USED = [
  'create', 'setLogLevel', 'registerPlugin', 'login', 'logout', 'on',
  'createTextMessage', 'createTextAtMessage', 'createImageMessage', 'createVideoMessage', 'createAudioMessage',
  'createFileMessage', 'createCustomMessage', 'createForwardMessage', 'sendMessage', 'resendMessage', 'revokeMessage',
  'modifyMessage', 'deleteMessage', 'findMessage', 'getMessageList', 'downloadMergerMessage', 'translateText',
  'convertVoiceToText', 'setMessageRead', 'sendMessageReadReceipt', 'getMessageReadReceiptList',
  'getGroupMessageReadMemberList', 'getConversationList', 'getConversationProfile', 'setConversationDraft',
  'pinConversation', 'setMessageRemindType', 'deleteConversation', 'clearHistoryMessage', 'getTotalUnreadMessageCount',
  'getGroupList', 'getGroupProfile', 'searchGroupByID', 'getGroupAttributes', 'getGroupOnlineMemberCount',
  'getGroupMemberList', 'getGroupMemberProfile', 'updateGroupProfile', 'joinGroup', 'quitGroup', 'dismissGroup',
  'changeGroupOwner', 'addGroupMember', 'deleteGroupMember', 'setGroupMemberRole', 'setGroupMemberMuteTime',
  'setGroupMemberNameCard', 'getGroupApplicationList', 'handleGroupApplication', 'createGroup', 'getMyProfile',
  'updateMyProfile', 'getUserProfile', 'getFriendProfile', 'getUserStatus', 'subscribeUserStatus',
  'unsubscribeUserStatus', 'searchCloudMessages', 'searchCloudUsers', 'searchCloudGroups', 'searchCloudGroupMembers',
  'createMergerMessage', 'createFaceMessage', 'createLocationMessage', 'off', 'isReady', 'destroy',
]

/** Methods the interface must not rely on: the package does not have them. */
const METHODS_ABSENT = ['getGroupsInfo', 'transformElementsToServerFormat']

describe('chat world against the real package', () => {
  it('has the same EVENT names and values', () => {
    expect(EVENT).toEqual(realModule().EVENT)
  })

  it('has the same TYPES names and values', () => {
    expect(TYPES).toEqual(realModule().TYPES)
  })

  it('has a module-level create like the package', () => {
    expect(typeof realModule().create).toBe('function')
    expect(typeof createMemoryChatModule().create).toBe('function')
  })

  it('offers only methods the package has, and every one the interface uses', () => {
    const real = realInstanceMethods()
    expect(real.size).toBeGreaterThan(100)
    const instance = createMemoryChatModule().create({ SDKAppID: 1 })
    const offered = Object.keys(instance).filter((k) => typeof instance[k] === 'function')
    expect(offered.filter((m) => !real.has(m))).toEqual([])
    const used = METHODS_USED.filter((m) => m !== 'create')
    expect(used.filter((m) => !real.has(m))).toEqual([])
    expect(used.filter((m) => !offered.includes(m))).toEqual([])
    expect(new Set([...REMOTE_METHODS, ...LOCAL_METHODS]).size).toBe(REMOTE_METHODS.length + LOCAL_METHODS.length)
  })

  it('lacks what the package lacks', () => {
    const real = realInstanceMethods()
    const instance = createMemoryChatModule().create({ SDKAppID: 1 })
    for (const method of METHODS_ABSENT) {
      expect(real.has(method)).toBe(false)
      expect(instance[method]).toBeUndefined()
    }
  })

  it('makes messages with every field of the package’s message, created and received alike', async () => {
    const fields = realInterfaceFields('Message')
    expect(fields.length).toBeGreaterThan(25)
    const world = new ChatWorld()
    world.registerUser({ userID: 'bob' })
    const instance = createMemoryChatModule(world).create({ SDKAppID: 1 })
    await (instance.login as (o: object) => Promise<unknown>)({ userID: 'alice', userSig: 's' })
    const created = (instance.createTextMessage as (o: object) => Record<string, unknown>)({ to: 'bob', conversationType: TYPES.CONV_C2C, payload: { text: 'x' } })
    expect(fields.filter((f) => !(f in created))).toEqual([])
    const injected = world.injectMessage({ from: 'bob', to: 'alice', payload: { text: 'y' } })
    expect(fields.filter((f) => !(f in injected))).toEqual([])
    const simplified = realInterfaceFields('SimplifiedMessage')
    const merger = (instance.createMergerMessage as (o: object) => Record<string, unknown>)({ to: 'bob', conversationType: TYPES.CONV_C2C, payload: { messageList: [created], title: 't', abstractList: [], compatibleText: 'c' } })
    await (instance.sendMessage as (m: object) => Promise<unknown>)(merger)
    const downloaded = await (instance.downloadMergerMessage as (m: object) => Promise<{ data: { payload: { messageList: Record<string, unknown>[] } } }>)(merger)
    expect(simplified.filter((f) => !(f in downloaded.data.payload.messageList[0]))).toEqual([])
  })

  it('answers every remote method in the world', () => {
    expect([...REMOTE_METHODS].sort()).toEqual(new ChatWorld().remoteMethods().sort())
  })
})
