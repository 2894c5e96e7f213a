// @vitest-environment node
// The sign-in repository against the stand-in platform on loopback: encrypted grants, captcha, SMS codes,
// scan sessions, the forgotten-password reset and logout.
import { beforeEach, describe, expect, it } from 'vitest'
import { useStandinForTests } from '../../standin/testing'
import { runtimeSecretConfig } from '@/core/runtimeConfig'
import { storage, StorageKeys } from '@/core/storage'
import { authRepository, LOGOUT_KEYS, mapLoginResult, mustSuccess, resetRegisterConfigCacheForTests } from './authRepository'

const DEMO = { phone: '13800000001', password: 'orvane-demo' }
const lab = useStandinForTests({ webClientId: 'web-client' })
const control = lab.control

beforeEach(async () => {
  resetRegisterConfigCacheForTests()
  await control('captcha', { enabled: false })
  await control('clear-requests')
})

describe('reading answers', () => {
  it.each([
    [{ access_token: 'a', refresh_token: 'r', user_sig: 's', im_user_id: 7 }, { accessToken: 'a', refreshToken: 'r', userSig: 's', imUserId: '7' }],
    [{ access_token: 'a', refresh_token: 'r', im_user_id: 0, imUserId: 123 }, { accessToken: 'a', refreshToken: 'r', imUserId: '123' }],
    [{ access_token: 'a', refresh_token: 'r', im_user_id: '', imUserId: '123', user_sig: '' }, { accessToken: 'a', refreshToken: 'r', imUserId: '123' }],
    [undefined, { accessToken: '', refreshToken: '' }],
  ])('maps login data %j', (data, expected) => {
    expect(mapLoginResult(data)).toEqual(expected)
  })

  it.each([
    [{ code: 500, msg: '   ' }, '登录失败'],
    [{ code: 500, msg: '密码错误' }, '密码错误'],
    ['<html>', '登录失败'],
    [{ code: '201' }, '登录失败'],
    [{ code: 'ok' }, '登录失败'],
  ])('refuses the envelope %j with %s', (body, message) => {
    expect(() => mustSuccess(body, '登录失败')).toThrow(message)
  })

  // The same rule as every other area's: a numeric text is the number it spells.
  it.each([[{ code: 200 }], [{ code: '200' }], [{ code: 0 }], [{ code: ' 0 ' }]])('accepts the envelope %j', (body) => {
    expect(mustSuccess(body, '登录失败')).toBe(body)
  })
})

describe('password sign-in', () => {
  it('sends the grant encrypted and answers the tokens and chat credentials', async () => {
    const answer = await authRepository.login({ username: DEMO.phone, password: DEMO.password, code: '', uuid: '' })
    expect(answer.result.accessToken).toMatch(/^at_/)
    expect(answer.result.userSig).toMatch(/^sig_/)
    expect(answer.result.imUserId).toBe('1790000000000000001')
    const [request] = await control<{ body: Record<string, unknown>; decrypted: boolean }[]>('requests', { path: '/auth/login' })
    expect(request.decrypted).toBe(true)
    expect(request.body).toMatchObject({ username: DEMO.phone, rememberMe: false, clientId: 'web-client', grantType: 'frontendPassword' })
  })

  it('refuses a wrong captcha answer with the server text; the captcha is then spent', async () => {
    await control('captcha', { enabled: true })
    const captcha = await authRepository.getCodeImg()
    expect(captcha.captchaEnabled).toBe(true)
    expect(captcha.imgBase64.length).toBeGreaterThan(20)
    await expect(authRepository.login({ username: DEMO.phone, password: DEMO.password, code: '0000', uuid: captcha.uuid })).rejects.toThrow('验证码错误')
    const { answer } = await control<{ answer: string }>('captcha-answer', { uuid: captcha.uuid }).then((value) => value ?? { answer: '' })
    expect(answer).toBe('')
  })

  it('answers the stored captcha when the server cannot be reached, else fails', async () => {
    await control('captcha', { enabled: true })
    const first = await authRepository.getCodeImg()
    runtimeSecretConfig.useConfigForTests({ baseUrls: ['http://127.0.0.1:9'], rsaPublicKeyBase64: lab.standin.keys.publicKeyBase64 })
    await expect(authRepository.getCodeImg()).resolves.toEqual(first)
    storage.remove(StorageKeys.registerPrefetchCaptcha)
    await expect(authRepository.getCodeImg()).rejects.toThrow('Network Error')
  })
})

describe('registration switches', () => {
  it('requests once without force and on every forced call', async () => {
    await authRepository.getRegisterConfig()
    await authRepository.getRegisterConfig()
    await authRepository.getRegisterConfig(true)
    expect(await control<unknown[]>('requests', { path: '/auth/register/config' })).toHaveLength(2)
  })

  it('never advertises registration from a stored copy after a failed load', async () => {
    storage.set(StorageKeys.registerPrefetchConfig, JSON.stringify({ registerUser: true, registerSms: true }))
    runtimeSecretConfig.useConfigForTests({ baseUrls: ['http://127.0.0.1:9'] })
    expect(await authRepository.getRegisterConfig(true)).toEqual({ registerUser: false, registerEmail: false, registerSms: false, registerInviteCode: false, inviteRequired: false })
  })
})

describe('SMS codes and SMS sign-in', () => {
  it('sends neither uuid nor code when they are empty, and signs in with the code read back', async () => {
    await authRepository.sendSmsCode({ phonenumber: DEMO.phone, type: 'login', captchaId: '', captchaCode: '', fallback: '发送登录验证码失败' })
    const [request] = await control<{ query: Record<string, string> }[]>('requests', { path: '/resource/sms/code' })
    expect(request.query).toEqual({ phonenumber: DEMO.phone, type: 'login' })
    const [code] = await control<{ code: string }[]>('sms-codes', { phone: DEMO.phone })
    const answer = await authRepository.smsLogin({ phonenumber: DEMO.phone, smsCode: code.code })
    expect(answer.result.accessToken).toMatch(/^at_/)
  })

  it.each([
    ['an unknown phone number', '13900000009', false, '该手机号未注册'],
    ['an expired code', DEMO.phone, true, '验证码已失效，请重新获取'],
  ])('refuses %s', async (_name, phone, expire, message) => {
    await authRepository.sendSmsCode({ phonenumber: DEMO.phone, type: 'login', fallback: 'x' })
    if (expire) await control('expire-sms-codes')
    const [code] = await control<{ code: string }[]>('sms-codes', { phone: DEMO.phone })
    await expect(authRepository.smsLogin({ phonenumber: phone, smsCode: code.code })).rejects.toThrow(message)
  })
})

describe('scan sessions', () => {
  it('polls, and exchanges a confirmed session exactly once', async () => {
    const session = await authRepository.createScanLoginSession({ clientType: 'desktop', clientName: 'Orvane桌面端' })
    expect(session.qrUrl).toContain(session.sid)
    expect((await authRepository.getScanLoginStatus(session)).status).toBe('created')
    await control('scan-set', { sid: session.sid, status: 'confirmed' })
    const status = await authRepository.getScanLoginStatus(session)
    expect(status).toMatchObject({ status: 'confirmed', confirmedUserId: '1790000000000000001' })
    const login = await authRepository.exchangeScanLoginToken(session)
    expect(login.result.accessToken).toMatch(/^at_/)
    await expect(authRepository.exchangeScanLoginToken(session)).rejects.toThrow('扫码会话未确认或已使用')
    expect((await authRepository.getScanLoginStatus(session)).status).toBe('consumed')
  })
})

describe('forgotten password', () => {
  it('resets the password with a code for the bound phone', async () => {
    const phone = '13800000002'
    await authRepository.sendSmsCode({ phonenumber: phone, type: 'forgot', fallback: '发送短信验证码失败' })
    const [code] = await control<{ code: string }[]>('sms-codes', { phone })
    await expect(authRepository.forgotResetPassword({ phonenumber: phone, smsCode: code.code, newPassword: 'new pass 1' })).resolves.toBe('密码重置成功')
    await expect(authRepository.login({ username: phone, password: 'orvane-demo', code: '', uuid: '' })).rejects.toThrow('用户不存在/密码错误')
    await expect(authRepository.login({ username: phone, password: 'new pass 1', code: '', uuid: '' })).resolves.toBeTruthy()
  })
})

describe('logout', () => {
  it('clears the nine session keys and keeps the remembered accounts', async () => {
    const login = await authRepository.login({ username: DEMO.phone, password: DEMO.password, code: '', uuid: '' })
    authRepository.saveLoginResult(login.result)
    for (const key of LOGOUT_KEYS) if (!storage.get(key)) storage.set(key, 'x')
    storage.set(StorageKeys.selectedUsername, DEMO.phone)
    expect(await authRepository.logout()).toBe(true)
    for (const key of LOGOUT_KEYS) expect(storage.get(key)).toBeNull()
    expect(storage.get(StorageKeys.selectedUsername)).toBe(DEMO.phone)
    const [request] = await control<{ body: unknown }[]>('requests', { path: '/auth/logout' })
    expect(request.body).toEqual({ refresh_token: login.result.refreshToken })
  })

  it('answers false when the server is unreachable and still clears the keys', async () => {
    storage.set(StorageKeys.accessToken, 'a')
    runtimeSecretConfig.useConfigForTests({ baseUrls: ['http://127.0.0.1:9'] })
    expect(await authRepository.logout()).toBe(false)
    expect(storage.get(StorageKeys.accessToken)).toBeNull()
  })
})
