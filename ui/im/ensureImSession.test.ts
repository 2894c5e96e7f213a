import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { ChatWorldUploadPlugin, createMemoryChatModule } from '../../standin/chat'
import { resetImDepsForTests, setImDeps } from './deps'
import { ensureImSession } from './ensureImSession'
import { imService } from './imService'
import { setChatSdkLoadersForTests } from './sdk'

let store: Record<string, string>
let appId: number

beforeEach(() => {
  store = {}
  appId = 0
  setChatSdkLoadersForTests({ loadSdk: async () => createMemoryChatModule(), loadUploadPlugin: async () => ChatWorldUploadPlugin })
  setImDeps({
    sdkAppId: () => appId,
    initBootstrapConfig: vi.fn(async () => {
      appId = 5
      return true
    }),
    initBaseUrlForStartup: vi.fn(async () => {
      throw new Error('no line')
    }),
    initStorage: async () => {},
    storageGet: (key) => store[key] ?? '',
  })
})

afterEach(async () => {
  await imService.logout()
  setChatSdkLoadersForTests(null)
  resetImDepsForTests()
})

describe('ensureImSession', () => {
  it('loads the configuration, finds the chat id in the cached user record and logs in', async () => {
    store.user_sig = 'sig'
    store.user_info_cache = JSON.stringify({ nickname: 'x', uid: 'u-42' })
    expect(await ensureImSession()).toBe(true)
    expect(imService.getLoginUserId()).toBe('u-42')
    expect(await ensureImSession()).toBe(true)
  })

  it.each([
    ['no signature', { user_info_cache: '{"uid":"u"}' }],
    ['no chat id and an unreadable user record', { user_sig: 's', user_info_cache: '{oops' }],
  ])('answers false with %s', async (_name, values) => {
    Object.assign(store, values)
    expect(await ensureImSession()).toBe(false)
  })

  it('answers false when the configuration brings no application id', async () => {
    setImDeps({ initBootstrapConfig: async () => false })
    expect(await ensureImSession()).toBe(false)
  })
})
