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
]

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

  it('answers every remote method in the world', () => {
    expect([...REMOTE_METHODS].sort()).toEqual(new ChatWorld().remoteMethods().sort())
  })
})
