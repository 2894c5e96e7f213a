import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { ChatWorld, ChatWorldUploadPlugin, createMemoryChatModule, type MemoryChatModule } from '../../standin/chat'
import { ChatWorldInstance } from '../../standin/chat/sdk'
import { type ImDeps, resetImDepsForTests, setImDeps } from './deps'
import { buildBrenvoUserCardData, buildTypingStatusData, HALL_SIGNAL_SCHEMA } from './customMessage'
import { IM_KICKED_EVENT } from '@/core/events'
import { ImService } from './imService'
import { KICKED_ELSEWHERE_REASON, RENEWAL_FAILED_REASON } from './session'
import { onRealtimeSignal, resetRealtimeBusForTests } from './realtime'
import type { ChatMessage } from './records'
import { setChatSdkLoadersForTests } from './sdk'

let world: ChatWorld
let module: MemoryChatModule
let store: Record<string, string>
let deps: ImDeps & { renewSessionCredentials: ReturnType<typeof vi.fn>; debugLog: ReturnType<typeof vi.fn> }
let online: boolean

function setup(appId = 1400000001) {
  world = new ChatWorld()
  module = createMemoryChatModule(world)
  vi.spyOn(module, 'create')
  setChatSdkLoadersForTests({ loadSdk: async () => module, loadUploadPlugin: async () => ChatWorldUploadPlugin })
  store = {}
  online = true
  deps = {
    sdkAppId: () => appId,
    initBootstrapConfig: async () => true,
    initBaseUrlForStartup: async () => undefined,
    initStorage: async () => {},
    storageGet: (key: string) => (store[key] ?? '').trim(),
    renewSessionCredentials: vi.fn(async () => true),
    debugLog: vi.fn(async () => undefined),
    isOnline: () => online,
  }
  setImDeps(deps)
}

async function flush(ms = 0) {
  await vi.advanceTimersByTimeAsync(ms)
}

async function signedIn(service: ImService, userId = 'alice', sig = 'sig-alice') {
  const login = service.login(userId, sig)
  await flush(0)
  expect(await login).toBe(true)
}

function kickedReasons(): string[] {
  const reasons: string[] = []
  window.addEventListener(IM_KICKED_EVENT, (e) => reasons.push((e as CustomEvent<{ reason: string }>).detail.reason))
  return reasons
}

beforeEach(() => {
  vi.useFakeTimers()
  setup()
})

afterEach(() => {
  vi.useRealTimers()
  setChatSdkLoadersForTests(null)
  resetImDepsForTests()
  resetRealtimeBusForTests()
})

describe('SDK instance', () => {
  it('creates one instance with the application id, log level 1 and the upload plug-in', async () => {
    const service = new ImService()
    expect(await service.init()).toBe(true)
    expect(await service.init()).toBe(true)
    await signedIn(service)
    expect(module.create).toHaveBeenCalledTimes(1)
    expect(module.create).toHaveBeenCalledWith({ SDKAppID: 1400000001 })
    const tim = service.getTimInstance() as unknown as ChatWorldInstance
    expect(tim.localCalls.filter((c) => c.method === 'setLogLevel')).toEqual([{ method: 'setLogLevel', args: [1] }])
    expect(tim.localCalls.filter((c) => c.method === 'registerPlugin')).toEqual([
      { method: 'registerPlugin', args: [{ 'tim-upload-plugin': ChatWorldUploadPlugin }] },
    ])
  })

  it('creates nothing without an application id, and does once the configuration arrives', async () => {
    let appId = 0
    setImDeps({ sdkAppId: () => appId })
    const service = new ImService()
    expect(await service.init()).toBe(false)
    expect(await service.login('alice', 'sig')).toBe(false)
    expect(module.create).not.toHaveBeenCalled()
    appId = 7
    expect(await service.init()).toBe(true)
    expect(module.create).toHaveBeenCalledWith({ SDKAppID: 7 })
  })

  it('retries the upload plug-in on the next init when loading it failed', async () => {
    let fail = true
    setChatSdkLoadersForTests({
      loadSdk: async () => module,
      loadUploadPlugin: async () => {
        if (fail) throw new Error('chunk failed')
        return ChatWorldUploadPlugin
      },
    })
    const service = new ImService()
    expect(await service.init()).toBe(true)
    const tim = service.getTimInstance() as unknown as ChatWorldInstance
    expect(tim.localCalls.some((c) => c.method === 'registerPlugin')).toBe(false)
    fail = false
    await service.init()
    expect(tim.localCalls.filter((c) => c.method === 'registerPlugin')).toHaveLength(1)
  })
})

describe('login and logout', () => {
  it('answers false for a blank signature without calling the SDK', async () => {
    const service = new ImService()
    expect(await service.login('alice', '   ')).toBe(false)
    expect(world.calls('login')).toHaveLength(0)
    expect(service.isLoggedIn).toBe(false)
  })

  it('writes debug lines that never carry the signature', async () => {
    const service = new ImService()
    await signedIn(service, 'alice', 'very-secret-signature')
    const lines = deps.debugLog.mock.calls.map((c) => String(c[0]))
    expect(lines.some((l) => l.includes('"phase":"success"') && l.includes('im-service-login'))).toBe(true)
    expect(lines.join('\n')).not.toContain('very-secret-signature')
    expect(service.getLoginUserId()).toBe('alice')
  })

  it('answers true after 5 s when the ready report never comes', async () => {
    const service = new ImService()
    await service.init()
    const tim = service.getTimInstance() as unknown as Record<string, unknown>
    tim.login = async () => ({ code: 0, data: {} })
    let done: boolean | undefined
    void service.login('alice', 'sig').then((v) => (done = v))
    await flush(4999)
    expect(done).toBeUndefined()
    await flush(1)
    expect(done).toBe(true)
  })

  it('answers false when the SDK refuses the login', async () => {
    world.failNext('login', 70001, 'userSig is expired')
    const service = new ImService()
    expect(await service.login('alice', 'sig')).toBe(false)
    expect(service.isLoggedIn).toBe(false)
    expect(deps.debugLog.mock.calls.some((c) => String(c[0]).includes('"phase":"failed"'))).toBe(true)
  })

  it('logs out and keeps the instance for the next login', async () => {
    const service = new ImService()
    await signedIn(service)
    await service.logout()
    expect(service.isLoggedIn).toBe(false)
    expect(service.getLoginUserId()).toBe('')
    await signedIn(service, 'bob', 'sig-bob')
    expect(module.create).toHaveBeenCalledTimes(1)
  })
})

describe('session end and signature renewal', () => {
  it('ends the session on a sign-in elsewhere', async () => {
    const reasons = kickedReasons()
    const service = new ImService()
    await signedIn(service)
    world.kick('alice', 'multipleAccount')
    await flush(0)
    expect(reasons).toEqual([KICKED_ELSEWHERE_REASON])
    expect(service.isLoggedIn).toBe(false)
    expect(deps.renewSessionCredentials).not.toHaveBeenCalled()
  })

  it.each([
    ['an expired-signature kick', (w: ChatWorld) => w.expireSignature('alice')],
    ['the ERROR event 70001', (w: ChatWorld) => w.raiseError('alice', 70001)],
    ['both at once', (w: ChatWorld) => (w.raiseError('alice', 70001), w.expireSignature('alice'))],
  ])('renews once and logs in again with the new signature after %s', async (_name, trigger) => {
    const reasons = kickedReasons()
    const service = new ImService()
    store.im_user_id = 'alice'
    await signedIn(service)
    deps.renewSessionCredentials.mockImplementation(async () => {
      store.user_sig = 'sig-alice-2'
      return true
    })
    trigger(world)
    await flush(0)
    await flush(0)
    expect(deps.renewSessionCredentials).toHaveBeenCalledTimes(1)
    const logins = world.calls('login')
    expect(logins).toHaveLength(2)
    expect(logins[1].args[0]).toEqual({ userID: 'alice', userSig: 'sig-alice-2' })
    expect(service.isLoggedIn).toBe(true)
    expect(reasons).toEqual([])
  })

  it('ends the session when the renewal brings no signature', async () => {
    const reasons = kickedReasons()
    const service = new ImService()
    await signedIn(service)
    deps.renewSessionCredentials.mockResolvedValue(false)
    world.expireSignature('alice')
    await flush(0)
    expect(reasons).toEqual([RENEWAL_FAILED_REASON])
    expect(service.isLoggedIn).toBe(false)
  })

  it('retries offline after 5, 15, 30, 60, then every 120 s, and stops without a refresh token', async () => {
    const service = new ImService()
    await signedIn(service)
    store.refresh_token = 'rt'
    deps.renewSessionCredentials.mockRejectedValue(new Error('Network Error'))
    world.expireSignature('alice')
    await flush(0)
    expect(deps.renewSessionCredentials).toHaveBeenCalledTimes(1)
    online = false
    // While offline the timers keep their schedule without calling the renewal.
    for (const seconds of [5, 15, 30, 60, 120, 120]) {
      await flush(seconds * 1000 - 1)
      expect(vi.getTimerCount()).toBe(1)
      await flush(1)
    }
    expect(deps.renewSessionCredentials).toHaveBeenCalledTimes(1)
    online = true
    await flush(120_000)
    expect(deps.renewSessionCredentials).toHaveBeenCalledTimes(2)
    delete store.refresh_token
    await flush(120_000)
    expect(deps.renewSessionCredentials).toHaveBeenCalledTimes(2)
    expect(vi.getTimerCount()).toBe(0)
  })
})

describe('events', () => {
  async function pair() {
    const service = new ImService()
    await signedIn(service)
    world.registerUser({ userID: 'bob', nick: 'Bob' })
    const received: ChatMessage[][] = []
    service.setOnMessageReceivedCallback((list) => received.push(list))
    return { service, received }
  }

  it('takes hall signals out of a batch and hands the rest to the message callback', async () => {
    const { service, received } = await pair()
    const signals: unknown[] = []
    onRealtimeSignal(HALL_SIGNAL_SCHEMA, (s) => signals.push(s))
    const base = { to: 'alice', from: 'bob', conversationID: 'C2Cbob', conversationType: 'C2C', time: 1700000000 }
    const batch = [
      { ...base, ID: 'm1', type: 'TIMCustomElem', payload: { data: JSON.stringify({ schema: HALL_SIGNAL_SCHEMA, orderId: '9' }) } },
      { ...base, ID: 'm2', type: 'TIMTextElem', payload: { text: 'hi' } },
      { ...base, ID: 'm3', type: 'TIMCustomElem', payload: { data: buildTypingStatusData({ isTyping: true }) } },
    ]
    ;(service.getTimInstance() as unknown as { dispatch(e: string, d: unknown): void })['dispatch']('onMessageReceived', batch)
    expect(signals).toHaveLength(1)
    expect(received).toHaveLength(1)
    expect(received[0].map((m) => m.messageID)).toEqual(['m2', 'm3'])
    expect(received[0][1].isTypingSignal).toBe(true)
  })

  it('delivers a text from another user through the chat world', async () => {
    const { received } = await pair()
    world.injectMessage({ from: 'bob', to: 'alice', payload: { text: '你好' } })
    await flush(0)
    expect(received.flat().map((m) => [m.text, m.conversationID, m.isSelf])).toEqual([['你好', 'C2Cbob', false]])
  })

  it('fires no message callback for a batch of realtime signals only', async () => {
    const { service, received } = await pair()
    const data = JSON.stringify({ schema: HALL_SIGNAL_SCHEMA })
    ;(service.getTimInstance() as unknown as { dispatch(e: string, d: unknown): void })['dispatch']('onMessageReceived', [
      { ID: 's', type: 'TIMCustomElem', conversationID: 'GROUPhall', payload: { data } },
    ])
    expect(received).toEqual([])
  })

  it('keeps group join requests of the system conversation and tells the application listeners', async () => {
    const { service, received } = await pair()
    const applications = vi.fn()
    service.onGroupApplicationChanged(applications)
    world.injectSystemNotice('alice', { operationType: 1, operatorID: 'bob', groupProfile: { groupID: 'g1', name: '车队', type: 'Public' } })
    await flush(0)
    expect(applications).toHaveBeenCalledTimes(1)
    expect(received.flat().map((m) => m.type)).toEqual(['TIMGroupSystemNoticeElem'])
  })

  it('keeps a card whose bio mentions a hang-up', async () => {
    const { received } = await pair()
    const data = buildBrenvoUserCardData({ userId: 'u9', nickname: '小九', bio: 'hangup videocall 随叫随到' })
    world.injectMessage({ from: 'bob', to: 'alice', type: 'TIMCustomElem', payload: { data, description: '[名片] 小九', extension: 'bv_card' } })
    await flush(0)
    expect(received.flat().map((m) => m.text)).toEqual(['[名片] 小九'])
  })

  it('reports an empty profile list to the self-profile callback and listeners', async () => {
    const { service } = await pair()
    const self = vi.fn()
    const listener = vi.fn()
    const profiles = vi.fn()
    service.setOnSelfProfileUpdatedCallback(self)
    service.addOnSelfProfileUpdatedListener(listener)
    service.setOnProfilesUpdatedCallback(profiles)
    ;(service.getTimInstance() as unknown as { dispatch(e: string, d: unknown): void })['dispatch']('onProfileUpdated', [])
    expect([self.mock.calls.length, listener.mock.calls.length, profiles.mock.calls.length]).toEqual([1, 1, 0])
  })

  it('reports unread totals from the event or from the SDK', async () => {
    const { service } = await pair()
    const totals: number[] = []
    service.setOnTotalUnreadChangedCallback((n) => totals.push(n))
    world.injectMessage({ from: 'bob', to: 'alice', payload: { text: '1' } })
    await flush(0)
    const dispatch = (service.getTimInstance() as unknown as { dispatch(e: string, d: unknown): void })['dispatch']
    dispatch.call(service.getTimInstance(), 'onTotalUnreadMessageCountUpdated', undefined)
    await flush(0)
    dispatch.call(service.getTimInstance(), 'onTotalUnreadMessageCountUpdated', -3)
    expect(totals).toEqual([1, 1, 0])
  })
})

describe('realtime channels', () => {
  it('holds a channel by count and quits it with the last hold', async () => {
    const service = new ImService()
    await signedIn(service)
    world.groups.set('hall', {
      groupID: 'hall', name: 'hall', avatar: '', type: 'AVChatRoom', introduction: '', notification: '', ownerID: 'admin',
      createTime: 0, muteAllMembers: false, joinOption: 'FreeAccess', inviteOption: 'FreeAccess', members: new Map(),
      applications: [], attributes: {}, customInfo: {},
    })
    expect(await service.joinRealtimeChannel('hall')).toBe(true)
    expect(await service.joinRealtimeChannel('hall')).toBe(true)
    await service.leaveRealtimeChannel('hall')
    expect(world.calls('quitGroup')).toHaveLength(0)
    await service.leaveRealtimeChannel('hall')
    expect(world.calls('joinGroup')).toHaveLength(1)
    expect(world.calls('quitGroup')).toHaveLength(1)
    expect(service.heldRealtimeChannels()).toEqual([])
  })
})
