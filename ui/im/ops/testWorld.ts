// Test support: IM services signed in to one in-memory chat world. Used by the operation tests only.
import { afterEach, beforeEach, vi } from 'vitest'
import { ChatWorld, ChatWorldUploadPlugin, createMemoryChatModule } from '../../../standin/chat'
import type { ChatWorldInstance } from '../../../standin/chat/sdk'
import { resetImDepsForTests, setImDeps } from '../deps'
import { ImService } from '../imService'
import { setChatSdkLoadersForTests } from '../sdk'
import type { ImHost } from './host'

export interface TestWorld {
  world: ChatWorld
  /** A service of `userId`, signed in (fake timers must be on). */
  signIn(userId: string): Promise<ImService>
  /** A service that was never initialised (input checks must not need one). */
  fresh(): ImService
  tim(service: ImService): ChatWorldInstance
}

function createTestWorld(): TestWorld {
  const world = new ChatWorld()
  for (const [userID, nick] of [
    ['alice', '阿丽'],
    ['bob', '阿博'],
    ['carol', '卡萝'],
  ]) {
    world.registerUser({ userID, nick })
  }
  const module = createMemoryChatModule(world)
  setChatSdkLoadersForTests({ loadSdk: async () => module, loadUploadPlugin: async () => ChatWorldUploadPlugin })
  setImDeps({
    sdkAppId: () => 1400000001,
    initBootstrapConfig: async () => true,
    initBaseUrlForStartup: async () => undefined,
    initStorage: async () => {},
    storageGet: () => '',
    renewSessionCredentials: async () => true,
    debugLog: async () => undefined,
    isOnline: () => true,
  })
  return {
    world,
    async signIn(userId) {
      const service = new ImService()
      const login = service.login(userId, `sig-${userId}`)
      await vi.advanceTimersByTimeAsync(0)
      if (!(await login)) throw new Error(`login of ${userId} failed`)
      return service
    },
    fresh: () => new ImService(),
    tim: (service) => service.getTimInstance() as unknown as ChatWorldInstance,
  }
}

/**
 * A new world around each test of the file, with fake timers on while it runs; the world given answers
 * for whichever test runs.
 */
export function useTestWorld(): TestWorld {
  let current: TestWorld | null = null
  const now = () => {
    if (!current) throw new Error('the test world exists only while a test runs')
    return current
  }
  beforeEach(() => {
    vi.useFakeTimers()
    current = createTestWorld()
  })
  afterEach(() => {
    vi.useRealTimers()
    disposeTestWorld()
    current = null
  })
  return {
    get world() {
      return now().world
    },
    signIn: (userId) => now().signIn(userId),
    fresh: () => now().fresh(),
    tim: (service) => now().tim(service),
  }
}

function disposeTestWorld(): void {
  setChatSdkLoadersForTests(null)
  resetImDepsForTests()
}

/** Lets queued SDK events and promise chains run. */
export async function settle(ms = 0): Promise<void> {
  await vi.advanceTimersByTimeAsync(ms)
}

/** A host over a hand-made SDK object, for answers the world never gives. */
export function hostOver(tim: Record<string, unknown>): ImHost {
  return {
    tim: () => tim as never,
    isInitialized: () => true,
    isLoggedIn: () => true,
    loginUserId: () => 'alice',
    ensureInitialized: async () => true,
    sdkType: (_n, f) => f,
    normalizeContext: () => ({ loginUserId: 'alice' }),
    notifyGroupApplications: () => {},
  }
}
