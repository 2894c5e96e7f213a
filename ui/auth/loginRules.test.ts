import { describe, expect, it } from 'vitest'
import { applyCheckChange, autoLoginTickFor, isLoginPhone, pickEntry, validateForgotForm } from './loginRules'
import { MAX_REMEMBERED, parseStoredList, withSavedEntry } from './rememberedAccounts'
import { digitsOnly } from './securityCaptcha'

describe('the remember and automatic-login boxes', () => {
  it.each([
    { start: { remember: false, autoLogin: false }, box: 'autoLogin', value: true, desktop: true, end: { remember: true, autoLogin: true } },
    { start: { remember: true, autoLogin: true }, box: 'remember', value: false, desktop: true, end: { remember: false, autoLogin: false } },
    { start: { remember: true, autoLogin: true }, box: 'autoLogin', value: false, desktop: true, end: { remember: true, autoLogin: false } },
    { start: { remember: false, autoLogin: false }, box: 'remember', value: true, desktop: true, end: { remember: true, autoLogin: false } },
    { start: { remember: true, autoLogin: false }, box: 'autoLogin', value: true, desktop: false, end: { remember: true, autoLogin: false } },
    { start: { remember: true, autoLogin: false }, box: 'remember', value: false, desktop: false, end: { remember: false, autoLogin: false } },
  ] as const)('$box -> $value (desktop $desktop) gives $end', ({ start, box, value, desktop, end }) => {
    expect(applyCheckChange(start, { box, value }, desktop)).toEqual(end)
  })

  it.each([
    [{ u: 'a', p: '', uid: '7' }, '1', '7', true],
    [{ u: 'a', p: '', uid: '7' }, '1', '8', false],
    [{ u: 'a', p: '' }, '1', '7', false],
    [{ u: 'a', p: '', uid: '7' }, '0', '7', false],
    [undefined, '1', '', false],
  ])('automatic login starts ticked for %j with %s/%s: %s', (entry, enabled, userId, ticked) => {
    expect(autoLoginTickFor(entry, enabled, userId)).toBe(ticked)
  })
})

describe('remembered accounts', () => {
  it('keeps the newest 20 when a 21st is saved', () => {
    let list = Array.from({ length: 20 }, (_, i) => ({ u: `user${i}`, p: '' }))
    list = withSavedEntry(list, { u: 'newest', p: 'pw' })
    expect(list).toHaveLength(MAX_REMEMBERED)
    expect(list[0].u).toBe('newest')
    expect(list.some((item) => item.u === 'user19')).toBe(false)
  })

  it('moves an existing account to the front with its new data', () => {
    const list = withSavedEntry([{ u: 'a', p: '' }, { u: 'b', p: 'old' }], { u: 'b', p: 'new', n: 'B' })
    expect(list).toEqual([{ u: 'b', p: 'new', n: 'B' }, { u: 'a', p: '' }])
  })

  it('picks the selected account, else the first', () => {
    const list = [{ u: 'a', p: '' }, { u: 'b', p: '' }]
    expect(pickEntry(list, ' b ')?.u).toBe('b')
    expect(pickEntry(list, 'gone')?.u).toBe('a')
  })

  it('reads only entries with a non-blank account from the browser copy', () => {
    expect(parseStoredList('[{"u":" a ","p":"x"},{"u":""},{"p":"y"},3]')).toEqual([{ u: 'a', p: 'x' }])
    expect(parseStoredList('not json')).toEqual([])
  })
})

describe('input rules', () => {
  it.each([
    ['12345', false],
    ['123456', true],
    ['12345678901234567890', true],
    ['123456789012345678901', false],
    ['1380000abc', false],
  ])('login phone %s -> %s', (phone, ok) => {
    expect(isLoginPhone(phone)).toBe(ok)
  })

  it.each([
    ['12ab34', 8, '1234'],
    ['123456789', 8, '12345678'],
    ['  ', 8, ''],
  ])('digits of %j cut to %d: %j', (value, max, expected) => {
    expect(digitsOnly(value, max)).toBe(expected)
  })

  const good = { phone: '13800000001', smsCode: '246810', newPassword: 'abc 12', confirmPassword: 'abc 12' }
  it.each([
    [{ ...good, phone: '10800000001', smsCode: '' }, '请输入正确的手机号'],
    [{ ...good, phone: '1380000000' }, '请输入正确的手机号'],
    [{ ...good, smsCode: ' ', newPassword: '1' }, '请输入短信验证码'],
    [{ ...good, newPassword: '12345', confirmPassword: 'x' }, '新密码长度需为 6-32 位'],
    [{ ...good, newPassword: 'a'.repeat(33) }, '新密码长度需为 6-32 位'],
    [{ ...good, confirmPassword: 'abc 1' }, '两次输入的新密码不一致'],
    [good, null],
  ])('the reset form %j reports %s first', (form, message) => {
    expect(validateForgotForm(form)).toBe(message)
  })
})
