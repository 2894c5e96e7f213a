// @vitest-environment node
import { beforeEach, describe, expect, it } from 'vitest'
import { generateKeyPair } from './crypto'
import { useStandinForTests } from './testing'
import { baseUrlManager } from '../ui/core/baseUrl'
import { decodeObject } from '../ui/core/envelope'
import { http } from '../ui/core/http'
import { appSettingRepository } from '../ui/core/repositories/appSettingRepository'
import { uploadRepository } from '../ui/core/repositories/uploadRepository'
import { appBootstrapConfigService } from '../ui/core/services/appBootstrapConfigService'
import { runtimeSecretConfig } from '../ui/core/runtimeConfig'
import { storage, StorageKeys } from '../ui/core/storage'

const lab = useStandinForTests({ baseUrlProbePath: '/app/probe', webClientId: 'web-test' })
const control = lab.control

async function signInAsDemo(index = 0): Promise<void> {
  const user = lab.standin.state.users[index]
  await lab.storeSession(user.id)
  storage.set(StorageKeys.activeUserId, user.id)
}

beforeEach(async () => {
  await control('clear-requests')
  await control('response-encryption', { mode: 'normal' })
  await control('refuse-refresh', { refuse: false })
  await control('probe-status', { status: 200 })
})

describe('encryption against the stand-in', () => {
  it('an isEncrypt body arrives decrypted', async () => {
    await signInAsDemo()
    expect(await appSettingRepository.submitFeedback({ platform: 'web', content: '加密的反馈 ✓' })).toBe(true)
    await http.post('/app/setting/feedback', { platform: 'web', content: '加密的反馈 ✓' }, { headers: { isEncrypt: 'true' } })
    const [plain, encrypted] = (await control('requests', { path: '/app/setting/feedback' })) as { body: unknown; decrypted: boolean; headers: Record<string, string> }[]
    expect(plain.decrypted).toBe(false)
    expect(encrypted.decrypted).toBe(true)
    expect(encrypted.body).toEqual({ platform: 'web', content: '加密的反馈 ✓' })
    expect(encrypted.headers.clientid).toBe('web-test')
  })

  it.each([
    ['answers encrypted with the marker header are decrypted', 'normal', true],
    ['plain answers are read as they are', 'plain', true],
    ['an encrypted answer without the marker header is not decrypted', 'omit-header', false],
    ['an answer under a wrong key gives the fallback text, not a crash', 'wrong-key', false],
  ])('responseEncrypt: %s', async (_name, mode, readable) => {
    await control('response-encryption', { mode })
    const result = appSettingRepository.getFeatures()
    if (readable) expect((await result).walletEnabled).toBe(true)
    else await expect(result).rejects.toThrow('获取功能开关失败')
  })

  it('a body encrypted for another key is refused with a readable text', async () => {
    await signInAsDemo()
    runtimeSecretConfig.useConfigForTests({ baseUrls: [lab.standin.url], rsaPublicKeyBase64: generateKeyPair().publicKeyBase64 })
    const response = await http.post('/app/setting/feedback', { content: 'x' }, { headers: { isEncrypt: 'true' } })
    expect(response.data).toEqual({ code: 500, msg: '请求数据解密失败' })
  })

  it('loads the chat bootstrap configuration through an encrypted answer', async () => {
    appBootstrapConfigService.resetForTests()
    expect(await appBootstrapConfigService.init()).toBe(true)
    expect(appBootstrapConfigService.config.imSdkAppId).toBe(1400000001)
  })
})

describe('session and answers', () => {
  it('reads the user with its long ids as strings', async () => {
    await signInAsDemo()
    const user = decodeObject((await http.get('/app/user/getInfo')).data, (o) => o, '获取用户信息失败')
    expect(user.userId).toBe('1790000000000000001')
    expect(user.phonenumber).toBe('13800000001')
  })

  it('refreshes an expired token once and repeats the request', async () => {
    await signInAsDemo()
    const oldToken = storage.get(StorageKeys.accessToken)
    await control('expire-access')
    const [a, b] = await Promise.all([http.get('/app/user/getInfo'), http.get('/app/report/reasons')])
    expect((a.data as { code: number }).code).toBe(200)
    expect((b.data as { code: number }).code).toBe(200)
    expect(storage.get(StorageKeys.accessToken)).not.toBe(oldToken)
    const refreshes = (await control('requests', { path: '/auth/refresh' })) as { decrypted: boolean; body: Record<string, unknown> }[]
    expect(refreshes).toHaveLength(1)
    expect(refreshes[0]).toMatchObject({ decrypted: true, body: { client_id: 'web-test' } })
  })

  it('clears the session when the refresh is refused', async () => {
    await signInAsDemo()
    await control('expire-access')
    await control('refuse-refresh', { refuse: true })
    await expect(http.get('/app/user/getInfo')).rejects.toThrow('Request failed with status code 401')
    expect(storage.get(StorageKeys.accessToken)).toBeNull()
    expect(storage.get(StorageKeys.refreshToken)).toBeNull()
  })

  it('uploads a file and serves it back', async () => {
    await signInAsDemo()
    const bytes = new Uint8Array([0x89, 0x50, 0x4e, 0x47, 0x00, 0xff, 0x10])
    const file = new File([bytes], '截图.png', { type: 'image/png' })
    const result = await uploadRepository.uploadFile(file)
    expect(result.fileName).toBe('截图.png')
    const served = new Uint8Array(await (await fetch(result.url)).arrayBuffer())
    expect([...served]).toEqual([...bytes])
  })

  it('fails a request on demand', async () => {
    await control('fail-next', { path: '/app/setting/contact', code: 503, msg: '维护中' })
    await expect(appSettingRepository.getContact()).rejects.toThrow('维护中')
    expect((await appSettingRepository.getContact()).servicePhone).toBe('400-000-0000')
  })
})

describe('line probe and CORS', () => {
  it('probes the line and stores it; a line that is down is not available', async () => {
    expect(await baseUrlManager.initForStartup()).toMatchObject({ baseUrl: lab.standin.url, available: true })
    expect(storage.get(StorageKeys.bestBaseUrl)).toBe(lab.standin.url)
    await control('probe-status', { status: 503 })
    baseUrlManager.resetForTests()
    expect(await baseUrlManager.initForStartup()).toBeNull()
  })

  it.each([
    ['app://localhost', true],
    ['http://127.0.0.1:5173', true],
    ['https://evil.example', false],
  ])('answers a preflight from %s: allowed %s', async (origin, allowed) => {
    const response = await fetch(`${lab.standin.url}/app/setting/features`, {
      method: 'OPTIONS',
      headers: { Origin: origin, 'Access-Control-Request-Method': 'GET', 'Access-Control-Request-Headers': 'clientid, encrypt-key, response-encrypt' },
    })
    expect(response.status).toBe(204)
    expect(response.headers.get('access-control-allow-origin')).toBe(allowed ? origin : null)
    if (allowed) {
      expect(response.headers.get('access-control-expose-headers')).toContain('response-encrypt')
      expect(response.headers.get('access-control-allow-headers')).toContain('encrypt-key')
    }
  })
})
