// The stand-in for a test file: one server on a free loopback port for the whole file and, before each
// test, a clean page runtime (browser storage, HTTP client, line choice) pointed at it. Call at the top
// level of the file; the file's own hooks run after these.
import { afterAll, beforeAll, beforeEach } from 'vitest'
import { baseUrlManager } from '../ui/core/baseUrl'
import { resetHttpForTests } from '../ui/core/http'
import { runtimeSecretConfig, type RuntimeSecretConfig } from '../ui/core/runtimeConfig'
import { uninstallFakeBridge, useBrowserRuntimeForTests } from '../ui/core/shell/fake'
import { resetStorageForTests, storage, StorageKeys } from '../ui/core/storage'
import { startStandin, type Standin } from './app'

/** The platform's envelope as a test reads it. */
export interface Answer {
  code: number
  msg?: string
  data?: unknown
  rows?: unknown[]
  total?: number
}

export interface StandinForTests {
  /** The running server (set once the file's first hook ran). */
  readonly standin: Standin
  /** POST /__control/<name>; answers the action's value and throws the stand-in's error. */
  control<T = unknown>(name: string, body?: Record<string, unknown>): Promise<T>
  /** Issues a session for the user and stores its tokens where a sign-in puts them. */
  storeSession(userId: string): Promise<Record<string, string>>
  /** An access token of a demo account named by its user id or phone. */
  tokenFor(account: string): Promise<string>
  /** One request with that bearer token (a JSON body when given); answers the envelope. */
  call(method: string, path: string, token: string, body?: unknown): Promise<Answer>
}

/** `config` is added to the stand-in's address and public key in the runtime configuration. */
export function useStandinForTests(config: Partial<RuntimeSecretConfig> = {}): StandinForTests {
  let standin: Standin | null = null
  const running = (): Standin => {
    if (!standin) throw new Error('the stand-in is not running yet')
    return standin
  }

  async function control<T = unknown>(name: string, body: Record<string, unknown> = {}): Promise<T> {
    const response = await fetch(`${running().url}/__control/${name}`, { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(body) })
    const answer = (await response.json()) as { ok: boolean; value: T; error?: string }
    if (!answer.ok) throw new Error(answer.error)
    return answer.value
  }

  async function storeSession(userId: string): Promise<Record<string, string>> {
    const tokens = await control<Record<string, string>>('issue-session', { userId })
    storage.set(StorageKeys.accessToken, tokens.access_token)
    storage.set(StorageKeys.refreshToken, tokens.refresh_token)
    storage.set(StorageKeys.userSig, tokens.user_sig)
    storage.set(StorageKeys.imUserId, tokens.im_user_id)
    return tokens
  }

  async function tokenFor(account: string): Promise<string> {
    const accounts = await control<{ id: string; phone: string }[]>('accounts')
    const found = accounts.find((a) => a.id === account || a.phone === account)
    if (!found) throw new Error(`no demo account ${account}`)
    return (await control<{ access_token: string }>('issue-session', { userId: found.id })).access_token
  }

  async function call(method: string, path: string, token: string, body?: unknown): Promise<Answer> {
    const response = await fetch(`${running().url}${path}`, {
      method,
      headers: { Authorization: `Bearer ${token}`, ...(body === undefined ? {} : { 'Content-Type': 'application/json' }) },
      body: body === undefined ? undefined : JSON.stringify(body),
    })
    return (await response.json()) as Answer
  }

  // Making the stand-in's key pair is slow on a busy machine; the hook gets a minute for it.
  beforeAll(async () => {
    // A test environment with a page origin (happy-dom) sends it with every request it makes.
    const pageOrigin = typeof location !== 'undefined' && location.origin !== 'null' ? [location.origin] : []
    standin = await startStandin({ port: 0, quiet: true, browserOrigins: pageOrigin })
  }, 60_000)

  afterAll(async () => {
    await standin?.close()
    uninstallFakeBridge()
  })

  beforeEach(() => {
    const server = running()
    useBrowserRuntimeForTests()
    resetStorageForTests()
    resetHttpForTests()
    baseUrlManager.resetForTests()
    runtimeSecretConfig.useConfigForTests({ baseUrls: [server.url], rsaPublicKeyBase64: server.keys.publicKeyBase64, ...config })
  })

  return {
    get standin() {
      return running()
    },
    control,
    storeSession,
    tokenFor,
    call,
  }
}
