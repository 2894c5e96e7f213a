import { afterEach, beforeEach, describe, expect, it } from 'vitest'
import { endSignedInHttp, serveReplies, startSignedInHttp, type Reply } from '@/core/testServer'
import { ApiError } from '@/core/envelope'
import { setHttpTransport } from '@/core/http'
import {
  accountSecurityRepository as repo,
  cancelStateOf,
  mapVerifyPolicy,
  verifyModeOf,
} from './accountSecurityRepository'

function serve(answers: Record<string, Reply>) {
  return serveReplies((request, url) => answers[`${request.method} ${url.pathname}`])
}

beforeEach(() => {
  startSignedInHttp()
})

afterEach(() => {
  endSignedInHttp()
})

describe('verify policy', () => {
  it.each([
    [' SMS_LOGIN_PASSWORD ', 'sms_login_password'],
    ['sms_login_password', 'sms_login_password'],
    ['sms', 'sms'],
    ['password', 'sms'],
    [undefined, 'sms'],
    [1, 'sms'],
  ])('the wire mode %j reads as %s', (wire, mode) => {
    expect(verifyModeOf(wire)).toBe(mode)
  })

  it('fills the password mode from the older field name when the newer one is missing', () => {
    expect(mapVerifyPolicy({ passwordVerifyMode: 'sms_login_password' })).toEqual({
      phoneUpdate: 'sms',
      passwordUpdate: 'sms_login_password',
      fundPassword: 'sms',
      forgotPassword: 'sms',
      forgotFundPassword: 'sms',
    })
    expect(mapVerifyPolicy({ passwordUpdateVerifyMode: 'sms', passwordVerifyMode: 'sms_login_password' }).passwordUpdate).toBe('sms')
  })
})

describe('cancel status', () => {
  it.each([
    ['', 'none'],
    ['none', 'none'],
    ['applied', 'applied'],
    [' pending ', 'applied'],
    ['approved', 'approved'],
    ['rejected', 'rejected'],
    ['withdrawn', 'withdrawn'],
    ['canceled', 'withdrawn'],
    ['cancelled', 'withdrawn'],
    ['REJECTED', 'unknown'],
    ['later', 'unknown'],
  ])('the wire status %j is %s', (wire, state) => {
    expect(cancelStateOf(wire)).toBe(state)
  })

  it('answers no application for a null data, the record otherwise, and fails on a text data', async () => {
    serve({ 'GET /app/setting/cancel': { body: { code: 200, data: null } } })
    expect(await repo.loadAccountCancelStatus()).toEqual({ state: 'none', reason: '', auditNote: '', appliedAt: null })

    serve({ 'GET /app/setting/cancel': { body: { code: 200, data: { status: 'canceled', reason: 'r', auditNote: 'n', createTime: '2024-05-01 10:00:00' } } } })
    const status = await repo.loadAccountCancelStatus()
    expect(status.state).toBe('withdrawn')
    expect(status.appliedAt?.toISOString()).toBe('2024-05-01T02:00:00.000Z')

    serve({ 'GET /app/setting/cancel': { body: { code: 200, data: 'pending' } } })
    await expect(repo.loadAccountCancelStatus()).rejects.toThrow('查询注销申请失败：对象格式异常')
  })
})

describe('requests', () => {
  it('answers the text of a text data and the message of an object data for the cancellation code', async () => {
    serve({ 'GET /app/setting/cancel/smsCode': { body: { code: 200, data: '已发送' } } })
    expect(await repo.requestCancelSmsCode()).toBe('已发送')
    serve({ 'GET /app/setting/cancel/smsCode': { body: { code: 200, data: { message: '发送至 138****0001' } } } })
    expect(await repo.requestCancelSmsCode()).toBe('发送至 138****0001')
    serve({ 'GET /app/setting/cancel/smsCode': { body: { code: 200, data: {} } } })
    expect(await repo.requestCancelSmsCode()).toBe('')
  })

  it('sends the phone change with the current code and password only when given', async () => {
    const requests = serve({ 'PUT /app/user/security/phone': { body: { code: 200, data: { phonenumber: '13900000000' } } } })
    expect(await repo.updatePhone({ phoneNumber: '13900000000', currentPhoneCode: null, newPhoneCode: '111111', loginPassword: null })).toEqual({
      phonenumber: '13900000000',
    })
    await repo.updatePhone({ phoneNumber: '13900000000', currentPhoneCode: '222222', newPhoneCode: '111111', loginPassword: ' p w ' })
    expect(JSON.parse(String(requests[0].body))).toEqual({ phonenumber: '13900000000', newPhoneCode: '111111' })
    expect(JSON.parse(String(requests[1].body))).toEqual({ phonenumber: '13900000000', newPhoneCode: '111111', smsCode: '222222', loginPassword: ' p w ' })
  })

  it('puts captcha fields in the code query only when filled, and sends the reason only when not empty', async () => {
    const requests = serve({ 'GET /resource/sms/code': { body: { code: 200 } }, 'POST /app/setting/cancel': { body: { code: 200 } } })
    await repo.sendPhoneCode({ phoneNumber: '13900000000', purpose: 'bind_phone_new', captchaId: '', captchaCode: '' })
    await repo.sendPhoneCode({ phoneNumber: '13900000000', purpose: 'bind_phone_new', captchaId: 'u1', captchaCode: '1234' })
    await repo.applyAccountCancel({ smsCode: '246810', reason: '' })
    expect(new URL(requests[0].url).search).toBe('?phonenumber=13900000000&type=bind_phone_new')
    expect(new URL(requests[1].url).search).toBe('?phonenumber=13900000000&type=bind_phone_new&uuid=u1&code=1234')
    expect(JSON.parse(String(requests[2].body))).toEqual({ smsCode: '246810' })
  })

  it('reads the captcha as the security dialogs use it', async () => {
    serve({ 'GET /auth/code': { body: { code: 200, data: { captchaEnabled: false, img: 'aW1n', uuid: 'u' } } } })
    expect(await repo.loadCaptcha()).toEqual({ enabled: false, imageBase64: 'aW1n', id: 'u' })
    serve({ 'GET /auth/code': { body: { code: 200, data: { img: 'aW1n', uuid: 'u' } } } })
    expect((await repo.loadCaptcha()).enabled).toBe(true)
  })

  it.each([
    ['a refusal with a message', { status: 200, body: { code: 500, msg: '验证码错误' } }, '验证码错误', 500],
    ['a refusal without one', { status: 200, body: { code: 500 } }, '更新手机号失败', 500],
    ['an HTTP error with an envelope', { status: 400, body: { code: 400, msg: '手机号格式不正确' } }, '手机号格式不正确', 400],
    ['an HTTP error without one', { status: 502, body: 'bad gateway' }, '更新手机号失败', 502],
    ['a network failure', 'network' as const, '更新手机号失败', -1],
  ])('fails on %s with the text the user should see', async (_name, answer, message, code) => {
    serve({ 'PUT /app/user/security/phone': answer as Reply })
    const failure = await repo.updatePhone({ phoneNumber: '13900000000', currentPhoneCode: null, newPhoneCode: '1', loginPassword: null }).catch((e: unknown) => e)
    expect(failure).toBeInstanceOf(ApiError)
    expect((failure as ApiError).message).toBe(message)
    expect((failure as ApiError).code).toBe(code)
  })

  it.each([
    ['loadPolicy', '获取安全验证策略失败'],
    ['sendCurrentPhoneCode', '发送原手机号验证码失败'],
    ['sendPasswordCode', '发送登录密码验证码失败'],
    ['sendFundPasswordCode', '发送资金密码验证码失败'],
    ['requestCancelSmsCode', '发送注销验证码失败'],
    ['loadAccountCancelStatus', '查询注销申请失败'],
    ['withdrawAccountCancel', '撤销注销申请失败'],
  ] as const)('%s falls back to "%s" when the network fails', async (operation, fallback) => {
    setHttpTransport(async () => {
      throw new TypeError('fetch failed')
    })
    await expect((repo[operation] as () => Promise<unknown>)()).rejects.toThrow(fallback)
  })
})
