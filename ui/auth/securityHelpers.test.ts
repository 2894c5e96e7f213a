import { describe, expect, it } from 'vitest'
import {
  cancelStateText,
  codeButtonText,
  isFundPasswordSet,
  isValidPhone,
  maskPhoneForCode,
  maskPhoneOrBound,
  maskPhoneOrUnbound,
  maskPhoneSpaced,
  phoneFromUserInfo,
  securityLevel,
  securitySuggestion,
  type SecurityCheck,
} from './securityHelpers'

describe('phone masks', () => {
  it.each([
    ['13800000001', '138****0001', '138****0001', '138****0001', '138 **** 0001'],
    [' 13800000001 ', '138****0001', '138****0001', '138****0001', ' 13 **** 001 '],
    ['123', '已绑定', '已绑定', '已绑定手机号', '123'],
    ['', '未绑定', '已绑定', '已绑定手机号', '未绑定'],
    ['   ', '未绑定', '已绑定', '已绑定手机号', '   '],
  ])('%j: unbound %s, bound %s, for code %s, spaced %j', (phone, unbound, bound, forCode, spaced) => {
    expect(maskPhoneOrUnbound(phone)).toBe(unbound)
    expect(maskPhoneOrBound(phone)).toBe(bound)
    expect(maskPhoneForCode(phone)).toBe(forCode)
    expect(maskPhoneSpaced(phone)).toBe(spaced)
  })

  it.each([
    [{ phonenumber: '138', phone: '139' }, '138'],
    [{ phonenumber: null, phoneNumber: 13900000000 }, '13900000000'],
    [{ mobile: '137' }, '137'],
    [{}, ''],
    [null, ''],
  ])('the bound phone of %j is %j', (user, phone) => {
    expect(phoneFromUserInfo(user as Record<string, unknown> | null)).toBe(phone)
  })

  it.each([
    ['13800000001', true],
    ['12800000001', false],
    ['1380000000', false],
    ['138000000012', false],
    ['1380000000a', false],
  ])('phone rule: %s -> %s', (phone, valid) => {
    expect(isValidPhone(phone)).toBe(valid)
  })

  it.each([
    [true, true],
    [1, true],
    ['1', true],
    ['true', false],
    [0, false],
    [undefined, false],
  ])('fund password set from %j -> %s', (value, set) => {
    expect(isFundPasswordSet({ fundPasswordSet: value })).toBe(set)
  })
})

const check = (done: boolean, action = 'x'): SecurityCheck => ({ label: action, action, done })

describe('security level and suggestion', () => {
  it.each([
    [[true, true, true], '高', 'success'],
    [[true, true, false], '中', 'warning'],
    [[true, false], '中', 'warning'],
    [[true, false, false], '低', 'danger'],
    [[false, false], '低', 'danger'],
  ])('%j done gives %s (%s)', (done, level, tone) => {
    expect(securityLevel(done.map((d) => check(d)))).toEqual({ level, tone })
  })

  it('lists the open actions, or says all is done', () => {
    expect(securitySuggestion([check(false, '绑定手机号'), check(false, '设置资金密码')])).toBe('建议绑定手机号、设置资金密码')
    expect(securitySuggestion([check(true, '绑定手机号'), check(true, '设置资金密码'), check(false, '完成实名认证')])).toBe('建议完成实名认证')
    expect(securitySuggestion([check(true)])).toBe('安全项已全部完成，账号与资金受到完整保护')
  })
})

describe('cancellation and code button texts', () => {
  it.each([
    ['approved', '申请已通过'],
    ['rejected', '申请未通过'],
    ['withdrawn', '申请已撤销'],
    ['unknown', '申请状态更新'],
  ] as const)('cancel state %s reads %s', (state, label) => {
    expect(cancelStateText(state)).toBe(label)
  })

  it.each([
    [59, false, '59s'],
    [3, true, '3s'],
    [0, true, '发送中…'],
    [0, false, '发送验证码'],
  ])('code button at %i s, sending %s: %s', (seconds, sending, label) => {
    expect(codeButtonText(seconds, sending)).toBe(label)
  })
})
