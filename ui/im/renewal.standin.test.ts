// @vitest-environment node
// Signature renewal end to end against the stand-in: the chat world expires the signature, the
// service refreshes the platform session once (POST /auth/refresh) and logs in again with the new one.
import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest'
import { ChatWorld, ChatWorldUploadPlugin, createMemoryChatModule } from '../../standin/chat'
import { useStandinForTests } from '../../standin/testing'
import { appBootstrapConfigService } from '@/core/services/appBootstrapConfigService'
import { storage, StorageKeys } from '@/core/storage'
import { ImService } from './imService'
import { setChatSdkLoadersForTests } from './sdk'

const lab = useStandinForTests({ baseUrlProbePath: '/app/probe', webClientId: 'web-test' })
let world: ChatWorld

async function until(probe: () => boolean, what: string): Promise<void> {
  const deadline = Date.now() + 5000
  while (!probe()) {
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`)
    await new Promise((r) => setTimeout(r, 10))
  }
}

beforeAll(() => {
  world = lab.standin.state.services.get('chatWorld') as ChatWorld
})

afterAll(() => {
  setChatSdkLoadersForTests(null)
})

beforeEach(async () => {
  setChatSdkLoadersForTests({ loadSdk: async () => createMemoryChatModule(world), loadUploadPlugin: async () => ChatWorldUploadPlugin })
  await lab.control('clear-requests')
})

describe('signature renewal against the stand-in', () => {
  it.each([
    ['an expired-signature kick', (id: string) => world.expireSignature(id)],
    ['the ERROR event 70001', (id: string) => world.raiseError(id, 70001)],
  ])('%s leads to one refresh and one re-login with the new signature', async (_name, trigger) => {
    const tokens = await lab.storeSession(lab.standin.state.users[0].id)
    expect(await appBootstrapConfigService.init()).toBe(true)

    const service = new ImService()
    expect(await service.login(tokens.im_user_id, tokens.user_sig)).toBe(true)
    const loginsBefore = world.calls('login').length
    trigger(tokens.im_user_id)
    await until(() => world.calls('login').length > loginsBefore, 'the re-login')
    await until(() => service.isLoggedIn, 'the renewed session')

    const refreshes = await lab.control<unknown[]>('requests', { path: '/auth/refresh' })
    expect(refreshes).toHaveLength(1)
    const relogins = world.calls('login').slice(loginsBefore)
    const newSig = lab.standin.state.currentUserSig(tokens.im_user_id)
    expect(newSig).not.toBe(tokens.user_sig)
    expect(relogins.map((c) => c.args[0])).toEqual([{ userID: tokens.im_user_id, userSig: newSig }])
    expect(storage.get(StorageKeys.userSig)).toBe(newSig)
    await service.logout()
  })
})
