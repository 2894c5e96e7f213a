// @vitest-environment node
// Signature renewal end to end against the stand-in: the chat world expires the signature, the
// service refreshes the platform session once (POST /auth/refresh) and logs in again with the new one.
import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest'
import { startStandin, type Standin } from '../../standin/app'
import { ChatWorld, ChatWorldUploadPlugin, createMemoryChatModule } from '../../standin/chat'
import { baseUrlManager } from '@/core/baseUrl'
import { resetHttpForTests } from '@/core/http'
import { runtimeSecretConfig } from '@/core/runtimeConfig'
import { appBootstrapConfigService } from '@/core/services/appBootstrapConfigService'
import { uninstallFakeBridge, useBrowserRuntimeForTests } from '@/core/shell/fake'
import { resetStorageForTests, storage, StorageKeys } from '@/core/storage'
import { ImService } from './imService'
import { setChatSdkLoadersForTests } from './sdk'

let standin: Standin
let world: ChatWorld

async function control<T>(name: string, body: Record<string, unknown> = {}): Promise<T> {
  const response = await fetch(`${standin.url}/__control/${name}`, { method: 'POST', body: JSON.stringify(body) })
  const answer = (await response.json()) as { ok: boolean; value: T; error?: string }
  if (!answer.ok) throw new Error(answer.error)
  return answer.value
}

async function until(probe: () => boolean, what: string): Promise<void> {
  const deadline = Date.now() + 5000
  while (!probe()) {
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`)
    await new Promise((r) => setTimeout(r, 10))
  }
}

beforeAll(async () => {
  standin = await startStandin({ port: 0, quiet: true })
  world = standin.state.services.get('chatWorld') as ChatWorld
})

afterAll(async () => {
  setChatSdkLoadersForTests(null)
  await standin.close()
  uninstallFakeBridge()
})

beforeEach(async () => {
  useBrowserRuntimeForTests()
  resetStorageForTests()
  resetHttpForTests()
  baseUrlManager.resetForTests()
  runtimeSecretConfig.useConfigForTests({ baseUrls: [standin.url], baseUrlProbePath: '/app/probe', webClientId: 'web-test', rsaPublicKeyBase64: standin.keys.publicKeyBase64 })
  setChatSdkLoadersForTests({ loadSdk: async () => createMemoryChatModule(world), loadUploadPlugin: async () => ChatWorldUploadPlugin })
  await control('clear-requests')
})

describe('signature renewal against the stand-in', () => {
  it.each([
    ['an expired-signature kick', (id: string) => world.expireSignature(id)],
    ['the ERROR event 70001', (id: string) => world.raiseError(id, 70001)],
  ])('%s leads to one refresh and one re-login with the new signature', async (_name, trigger) => {
    const user = standin.state.users[0]
    const tokens = await control<Record<string, string>>('issue-session', { userId: user.id })
    storage.set(StorageKeys.accessToken, tokens.access_token)
    storage.set(StorageKeys.refreshToken, tokens.refresh_token)
    storage.set(StorageKeys.userSig, tokens.user_sig)
    storage.set(StorageKeys.imUserId, tokens.im_user_id)
    expect(await appBootstrapConfigService.init()).toBe(true)

    const service = new ImService()
    expect(await service.login(tokens.im_user_id, tokens.user_sig)).toBe(true)
    const loginsBefore = world.calls('login').length
    trigger(tokens.im_user_id)
    await until(() => world.calls('login').length > loginsBefore, 'the re-login')
    await until(() => service.isLoggedIn, 'the renewed session')

    const refreshes = await control<unknown[]>('requests', { path: '/auth/refresh' })
    expect(refreshes).toHaveLength(1)
    const relogins = world.calls('login').slice(loginsBefore)
    const newSig = standin.state.currentUserSig(tokens.im_user_id)
    expect(newSig).not.toBe(tokens.user_sig)
    expect(relogins.map((c) => c.args[0])).toEqual([{ userID: tokens.im_user_id, userSig: newSig }])
    expect(storage.get(StorageKeys.userSig)).toBe(newSig)
    await service.logout()
  })
})
