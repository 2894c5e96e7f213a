import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest'
import { aesDecrypt, aesEncrypt, generateKeyPair, readEncryptKeyHeader, type StandinKeyPair } from '../../standin/crypto'
import { ACCOUNT_DIRECTORY_KEY } from './accountDirectory'
import { baseUrlManager } from './baseUrl'
import { toApiError } from './envelope'
import {
  endAuthSession,
  http,
  resetHttpForTests,
  setHttpTransport,
  setUnauthorizedHandler,
  type TransportRequest,
  type TransportResponse,
} from './http'
import { quoteLargeIntegers } from './jsonBig'
import { runtimeSecretConfig } from './runtimeConfig'
import { resetStorageForTests, storage, StorageKeys } from './storage'
import { uninstallFakeBridge, useBrowserRuntimeForTests } from './shell/fake'

let keys: StandinKeyPair
const BASE = 'http://api.test'

beforeAll(() => {
  keys = generateKeyPair()
})

type Responder = (request: TransportRequest) => TransportResponse | Promise<TransportResponse>

function json(body: unknown, status = 200, headers: Record<string, string> = {}): TransportResponse {
  return { status, headers, bodyText: typeof body === 'string' ? body : JSON.stringify(body) }
}

function useServer(responder: Responder) {
  const requests: TransportRequest[] = []
  setHttpTransport(async (request) => {
    requests.push(request)
    return responder(request)
  })
  return requests
}

function signIn() {
  storage.set(StorageKeys.accessToken, 'old-token')
  storage.set(StorageKeys.refreshToken, 'refresh-1')
  storage.set(StorageKeys.userSig, 'sig')
  storage.set(StorageKeys.imUserId, 'im-1')
  storage.set(StorageKeys.activeUserId, '1')
}

/** A server that refuses `old-token` with 401 and renews it at /auth/refresh after `refreshDelayMs`. */
function expiringServer(refreshAnswer: unknown = { code: 200, data: { access_token: 'new-token', user_sig: 'sig2', im_user_id: 'im-1' } }, refreshDelayMs = 5) {
  return useServer(async (request) => {
    if (request.url.endsWith('/auth/refresh')) {
      await new Promise((resolve) => setTimeout(resolve, refreshDelayMs))
      return json(refreshAnswer)
    }
    if (request.headers.Authorization === 'Bearer new-token') return json({ code: 200, data: 'fresh' })
    return json({ code: 401, msg: '认证失败' }, 401)
  })
}

beforeEach(() => {
  useBrowserRuntimeForTests()
  resetStorageForTests()
  localStorage.clear()
  resetHttpForTests()
  runtimeSecretConfig.useConfigForTests({ baseUrls: [BASE], webClientId: 'web-client', rsaPublicKeyBase64: keys.publicKeyBase64 })
  baseUrlManager.resetForTests()
})

afterEach(() => {
  uninstallFakeBridge()
  resetHttpForTests()
  vi.useRealTimers()
})

describe('request building', () => {
  it('sends to the current base URL with client id, bearer token, JSON content type and query', async () => {
    signIn()
    const requests = useServer(() => json({ code: 200 }))
    await http.get('/app/x', { params: { pageNum: 1, skip: undefined, tags: ['a', 'b'] } })
    await http.post('/app/y', { a: 1 })
    expect(requests[0].url).toBe(`${BASE}/app/x?pageNum=1&tags=a&tags=b`)
    expect(requests[0].headers).toMatchObject({ clientid: 'web-client', Authorization: 'Bearer old-token', 'Content-Type': 'application/json;charset=utf-8' })
    expect(requests[0].timeoutMs).toBe(20000)
    expect(requests[1].body).toBe('{"a":1}')
  })

  it('leaves the multipart content type to the web view', async () => {
    const requests = useServer(() => json({ code: 200 }))
    const form = new FormData()
    form.append('file', new Blob(['x']), 'a.txt')
    await http.post('/up', form)
    expect(requests[0].body).toBe(form)
    expect(Object.keys(requests[0].headers).some((key) => key.toLowerCase() === 'content-type')).toBe(false)
  })
})

describe('encryption', () => {
  it('encrypts an isEncrypt body so that the server reads the JSON back', async () => {
    const requests = useServer(() => json({ code: 200 }))
    await http.post('/auth/login', { password: 'orvane-demo', 名字: '测试' }, { headers: { isEncrypt: 'true' } })
    const request = requests[0]
    expect(request.headers.isEncrypt).toBe('true')
    const aesKey = readEncryptKeyHeader(keys, request.headers['encrypt-key'])
    expect(aesKey).toMatch(/^[A-Za-z0-9]{32}$/)
    expect(JSON.parse(aesDecrypt(request.body as string, aesKey))).toEqual({ password: 'orvane-demo', 名字: '测试' })
  })

  it('uses a fresh key per request', async () => {
    const requests = useServer(() => json({ code: 200 }))
    await http.post('/a', {}, { headers: { isEncrypt: 'true' } })
    await http.post('/a', {}, { headers: { isEncrypt: 'true' } })
    const [first, second] = requests.map((r) => readEncryptKeyHeader(keys, r.headers['encrypt-key']))
    expect(first).not.toBe(second)
  })

  it.each([
    ['with the header the answer is decrypted', 'request-key', true],
    ['with the header in another case and blanks', ' Request-Key ', true],
    ['without the header the body is read as it is', '', false],
  ])('responseEncrypt: %s', async (_name, marker, decrypted) => {
    const envelope = { code: 200, data: { walletEnabled: true } }
    const requests = useServer((request) => {
      const key = readEncryptKeyHeader(keys, request.headers['encrypt-key'])
      return json(aesEncrypt(JSON.stringify(envelope), key), 200, marker ? { 'response-encrypt': marker } : {})
    })
    const response = await http.get('/app/setting/features', { headers: { responseEncrypt: 'true' } })
    expect(requests[0].headers['response-encrypt']).toBe('request-key')
    expect(requests[0].headers.responseEncrypt).toBeUndefined()
    if (decrypted) expect(response.data).toEqual(envelope)
    else expect(typeof response.data).toBe('string')
  })

  it('reads a plain answer to an encrypted request as plain', async () => {
    useServer(() => json({ code: 200, data: 1 }))
    const response = await http.get('/x', { headers: { responseEncrypt: 'true' } })
    expect(response.data).toEqual({ code: 200, data: 1 })
  })

  it('keeps an answer encrypted with a wrong key as unreadable text instead of throwing', async () => {
    useServer(() => json(aesEncrypt('{"code":200}', 'B'.repeat(32)), 200, { 'response-encrypt': 'request-key' }))
    const response = await http.get('/x', { headers: { responseEncrypt: 'true' } })
    expect(typeof response.data).toBe('string')
  })

  it('fails with the RSA error text when no server key is configured', async () => {
    runtimeSecretConfig.useConfigForTests({ baseUrls: [BASE], rsaPublicKeyBase64: '' })
    useServer(() => json({ code: 200 }))
    await expect(http.post('/a', {}, { headers: { isEncrypt: 'true' } })).rejects.toThrow('RSA encryption failed for AES key')
  })
})

describe('answers', () => {
  it.each([
    ['a 20-digit userId anywhere stays a string', '{"code":200,"data":{"user":{"userId":12345678901234567890}}}', { code: 200, data: { user: { userId: '12345678901234567890' } } }],
    ['a 17-digit id keeps every digit', '{"data":{"id":12345678901234567}}', { data: { id: '12345678901234567' } }],
    ['a 15-digit id stays a number', '{"data":{"id":123456789012345}}', { data: { id: 123456789012345 } }],
    ['negative and in arrays', '{"ids":[-1234567890123456789, 5]}', { ids: ['-1234567890123456789', 5] }],
    ['digits inside strings are untouched', '{"msg":"call 12345678901234567890 now","n":1.5e20}', { msg: 'call 12345678901234567890 now', n: 1.5e20 }],
    ['an HTML page stays text', '<html>502</html>', '<html>502</html>'],
    ['broken JSON stays text', '{"code":', '{"code":'],
  ])('%s', async (_name, bodyText, expected) => {
    useServer(() => ({ status: 200, headers: {}, bodyText }))
    expect((await http.get('/x')).data).toEqual(expected)
  })

  it('quotes with escaped quotes inside strings intact', () => {
    expect(quoteLargeIntegers('{"a":"x\\"1234567890123456","b":1234567890123456}')).toBe('{"a":"x\\"1234567890123456","b":"1234567890123456"}')
  })

  it('hands a non-success envelope to the caller', async () => {
    signIn()
    useServer(() => json({ code: 500, msg: '服务繁忙' }))
    expect((await http.get('/x')).data).toEqual({ code: 500, msg: '服务繁忙' })
  })

  it('rejects error statuses with the response, and a timeout with a transport text', async () => {
    useServer(() => json({ code: 500, msg: '坏了' }, 500))
    const failure = await http.get('/x').catch((error: unknown) => error)
    expect(failure).toMatchObject({ message: 'Request failed with status code 500', response: { status: 500, data: { msg: '坏了' } } })
    expect(toApiError(failure, 'f').message).toBe('坏了')

    setHttpTransport(null)
    vi.stubGlobal('fetch', (_url: string, init: RequestInit) => new Promise((_resolve, reject) => init.signal?.addEventListener('abort', () => reject(new Error('aborted')))))
    const timedOut = await http.get('/slow', { timeoutMs: 10 }).catch((error: unknown) => error)
    vi.unstubAllGlobals()
    expect((timedOut as Error).message).toMatch(/^Request failed: timeout/)
    expect(toApiError(timedOut, '加载失败').message).toBe('加载失败')
  })
})

describe('unauthorized answers and refresh', () => {
  it('refreshes once for two overlapping 401s and retries both', async () => {
    signIn()
    const notices = vi.fn()
    setUnauthorizedHandler(notices)
    const requests = expiringServer()
    const [a, b] = await Promise.all([http.get('/a'), http.get('/b')])
    expect([a.data, b.data]).toEqual([{ code: 200, data: 'fresh' }, { code: 200, data: 'fresh' }])
    expect(requests.filter((r) => r.url.endsWith('/auth/refresh'))).toHaveLength(1)
    expect(storage.get(StorageKeys.accessToken)).toBe('new-token')
    expect(storage.get(StorageKeys.userSig)).toBe('sig2')
    expect(notices).not.toHaveBeenCalled()
  })

  it('sends the refresh encrypted with the refresh token and client id', async () => {
    signIn()
    const requests = expiringServer()
    await http.get('/a')
    const refresh = requests.find((r) => r.url === `${BASE}/auth/refresh`) as TransportRequest
    expect(refresh.headers).toMatchObject({ isEncrypt: 'true', clientid: 'web-client' })
    expect(refresh.headers.Authorization).toBeUndefined()
    const key = readEncryptKeyHeader(keys, refresh.headers['encrypt-key'])
    expect(JSON.parse(aesDecrypt(refresh.body as string, key))).toEqual({ refresh_token: 'refresh-1', client_id: 'web-client' })
  })

  it('treats a 2xx body with code 401 or an expiry message as unauthorized', async () => {
    signIn()
    let calls = 0
    useServer((request) => {
      if (request.url.endsWith('/auth/refresh')) return json({ code: 200, data: { access_token: 'new-token', user_sig: 's', imUserId: 'i' } })
      calls += 1
      if (request.headers.Authorization === 'Bearer new-token') return json({ code: 200 })
      return json({ code: 500, msg: '登录状态已失效' })
    })
    expect((await http.get('/a')).data).toEqual({ code: 200 })
    expect(calls).toBe(2)
  })

  it('drops a request of an ended session epoch: no refresh, no notice', async () => {
    signIn()
    const notices = vi.fn()
    setUnauthorizedHandler(notices)
    let release: () => void = () => {}
    const requests = useServer(async (request) => {
      if (request.url.endsWith('/auth/refresh')) return json({ code: 200, data: { access_token: 'x', user_sig: 's', im_user_id: 'i' } })
      await new Promise<void>((resolve) => (release = resolve))
      return json({ code: 401 }, 401)
    })
    const pending = http.get('/a').catch((error: unknown) => error)
    await vi.waitFor(() => expect(requests).toHaveLength(1))
    endAuthSession()
    release()
    const failure = await pending
    expect((failure as Error).message).toBe('Request failed with status code 401')
    expect(requests.filter((r) => r.url.endsWith('/auth/refresh'))).toHaveLength(0)
    expect(notices).not.toHaveBeenCalled()
  })

  it.each([
    ['without a stored token', false, {}],
    ['with silentUnauthorized', true, { silentUnauthorized: true }],
  ])('fails at once %s', async (_name, signedIn, options) => {
    if (signedIn) signIn()
    const notices = vi.fn()
    setUnauthorizedHandler(notices)
    const requests = expiringServer()
    await expect(http.get('/a', options)).rejects.toThrow()
    expect(requests).toHaveLength(1)
    expect(notices).not.toHaveBeenCalled()
  })

  it.each([
    ['an answer without user_sig', { code: 200, data: { access_token: 'new-token', im_user_id: 'i' } }],
    ['a refused refresh (code 401)', { code: 401, msg: 'expired' }],
    ['an answer that is not an object', '"nope"'],
  ])('clears the credentials and notifies once for %s', async (_name, refreshAnswer) => {
    signIn()
    storage.set(StorageKeys.autoLoginEnabled, '1')
    storage.set(ACCOUNT_DIRECTORY_KEY, JSON.stringify([{ id: '1', accessToken: 'a', refreshToken: 'r', userSig: 's', imUserId: 'i' }]))
    const notices = vi.fn()
    setUnauthorizedHandler(notices)
    expiringServer(refreshAnswer)
    const results = await Promise.allSettled([http.get('/a'), http.get('/b')])
    expect(results.every((r) => r.status === 'rejected')).toBe(true)
    expect(notices).toHaveBeenCalledTimes(1)
    for (const key of [StorageKeys.accessToken, StorageKeys.refreshToken, StorageKeys.userSig, StorageKeys.autoLoginEnabled, StorageKeys.activeUserId]) {
      expect(storage.get(key)).toBeNull()
    }
    expect(storage.get(ACCOUNT_DIRECTORY_KEY)).toBeNull()
  })

  it('throws the server message of a refresh that fails for another reason, keeping the session', async () => {
    signIn()
    expiringServer({ code: 500, msg: ' 刷新太频繁 ' })
    await expect(http.get('/a')).rejects.toThrow('刷新太频繁')
    expect(storage.get(StorageKeys.accessToken)).toBe('old-token')
  })

  it('notifies at most once per 1200 ms', async () => {
    vi.useFakeTimers({ toFake: ['Date'] })
    vi.setSystemTime(0)
    signIn()
    const notices = vi.fn()
    setUnauthorizedHandler(notices)
    const answer = { code: 401 }
    const run = async () => {
      signIn()
      expiringServer(answer, 0)
      await http.get('/a').catch(() => {})
    }
    await run()
    vi.setSystemTime(1000)
    await run()
    expect(notices).toHaveBeenCalledTimes(1)
    vi.setSystemTime(2300)
    await run()
    expect(notices).toHaveBeenCalledTimes(2)
  })

  it('does not store a refresh that finishes after the session ended', async () => {
    signIn()
    const requests = useServer(async (request) => {
      if (request.url.endsWith('/auth/refresh')) {
        endAuthSession()
        return json({ code: 200, data: { access_token: 'late', user_sig: 's', im_user_id: 'i' } })
      }
      return json({ code: 401 }, 401)
    })
    await expect(http.get('/a')).rejects.toThrow()
    expect(storage.get(StorageKeys.accessToken)).toBe('old-token')
    expect(requests).toHaveLength(2)
  })
})

describe('renewal racing other writers of the session keys', () => {
  const renewed = { code: 200, data: { access_token: 'new-token', refresh_token: 'refresh-2', user_sig: 'sig2', im_user_id: 'im-1' } }

  it('repeats a request refused for a token a finished renewal replaced, without renewing again', async () => {
    signIn()
    let releaseSlow: () => void = () => {}
    const requests = useServer(async (request) => {
      if (request.url.endsWith('/auth/refresh')) return json(renewed)
      if (request.headers.Authorization === 'Bearer new-token') return json({ code: 200, data: 'fresh' })
      // The slow request's refusal arrives only after the other request's renewal has been stored.
      if (request.url.endsWith('/slow')) await new Promise<void>((resolve) => (releaseSlow = resolve))
      return json({ code: 401 }, 401)
    })
    const slow = http.get('/slow')
    await vi.waitFor(() => expect(requests).toHaveLength(1))
    expect((await http.get('/fast')).data).toEqual({ code: 200, data: 'fresh' })
    releaseSlow()
    expect((await slow).data).toEqual({ code: 200, data: 'fresh' })
    expect(requests.filter((r) => r.url.endsWith('/auth/refresh'))).toHaveLength(1)
    expect(storage.get(StorageKeys.refreshToken)).toBe('refresh-2')
  })

  it.each([
    ['refuses the spent refresh token', { code: 401, msg: '登录状态已失效' }, 401],
    ['answers with a pair of its own', renewed, 200],
  ])('keeps the pair another page stored while the server %s', async (_name, refreshAnswer, status) => {
    signIn()
    const notices = vi.fn()
    setUnauthorizedHandler(notices)
    const requests = useServer(async (request) => {
      if (request.url.endsWith('/auth/refresh')) {
        // A second page of the app renews first and stores its pair while this renewal is on its way.
        storage.set(StorageKeys.refreshToken, 'refresh-other')
        storage.set(StorageKeys.accessToken, 'other-token')
        return json(refreshAnswer, status)
      }
      if (request.headers.Authorization === 'Bearer other-token') return json({ code: 200, data: 'other' })
      return json({ code: 401 }, 401)
    })
    expect((await http.get('/a')).data).toEqual({ code: 200, data: 'other' })
    expect(storage.get(StorageKeys.refreshToken)).toBe('refresh-other')
    expect(storage.get(StorageKeys.accessToken)).toBe('other-token')
    expect(requests.filter((r) => r.url.endsWith('/auth/refresh'))).toHaveLength(1)
    expect(notices).not.toHaveBeenCalled()
  })

  it('gives a pair renewed after the session switched away to the remembered account that spent the token', async () => {
    signIn()
    const entry = (id: string, refreshToken: string) => ({ id, accessToken: `at-${id}`, refreshToken, userSig: 's', imUserId: `im-${id}` })
    storage.set(ACCOUNT_DIRECTORY_KEY, JSON.stringify([entry('2', 'refresh-of-2'), entry('1', 'refresh-1')]))
    useServer(async (request) => {
      if (request.url.endsWith('/auth/refresh')) {
        // The user switches to account 2 while account 1's renewal is on its way.
        endAuthSession()
        storage.set(StorageKeys.accessToken, 'at-2')
        storage.set(StorageKeys.refreshToken, 'refresh-of-2')
        storage.set(StorageKeys.activeUserId, '2')
        return json(renewed)
      }
      return json({ code: 401 }, 401)
    })
    await expect(http.get('/a')).rejects.toThrow()
    const directory = JSON.parse(storage.get(ACCOUNT_DIRECTORY_KEY) ?? '[]') as { id: string; accessToken: string; refreshToken: string }[]
    expect(directory.map((item) => [item.id, item.accessToken, item.refreshToken])).toEqual([
      ['2', 'at-2', 'refresh-of-2'],
      ['1', 'new-token', 'refresh-2'],
    ])
    expect([storage.get(StorageKeys.accessToken), storage.get(StorageKeys.refreshToken)]).toEqual(['at-2', 'refresh-of-2'])
  })
})
