import { describe, expect, it } from 'vitest'
import {
  asObject,
  bool,
  decimal,
  decodeData,
  decodeObject,
  decodePage,
  envelopeBody,
  envelopeCode,
  errorMessage,
  field,
  fieldsOf,
  formatStaffDate,
  id,
  int,
  nullableInt,
  nullableText,
  nullableUpper,
  objects,
  recordReader,
  serverTime,
  serviceTypeColor,
  serviceTypeLabel,
  serviceTypeTag,
  ApiError,
  strings,
  text,
  toApiError,
  unlessAbsent,
  upper,
} from './envelope'
import { HttpError } from './http'

describe('field coercers', () => {
  it.each([
    ['text', text, [null, undefined, '  a ', 12], ['', '', 'a', '12']],
    ['nullableText', nullableText, ['  ', null, ' x '], [null, null, 'x']],
    ['int', int, ['42', ' 7 ', 'x', 3.9, null, '12abc'], [42, 7, 0, 3, 0, 12]],
    ['nullableInt', nullableInt, ['x', '5', Number.NaN, undefined], [null, 5, null, null]],
    ['decimal', decimal, ['12.50', 3, 'abc', null, Number.POSITIVE_INFINITY], [12.5, 3, 0, 0, 0]],
    ['upper', upper, [' paid ', null, 'Done'], ['PAID', '', 'DONE']],
    ['nullableUpper', nullableUpper, [' paid ', '  ', undefined], ['PAID', null, null]],
    ['bool', bool, [true, 1, '1', 'TRUE', ' Yes ', 'y', 'no', 0, false, '0', null, 2], [true, true, true, true, true, true, false, false, false, false, false, false]],
  ] as const)('%s', (_name, fn, inputs, outputs) => {
    expect((inputs as readonly unknown[]).map((value) => (fn as (v: unknown) => unknown)(value))).toEqual(outputs)
  })

  it('reads the named fields of a record with one coercer, an absent one as the coercer reads nothing', () => {
    expect(fieldsOf({ a: '4', b: 2.7, c: 'x', d: '9' }, int, 'a', 'b', 'c', 'e')).toEqual({ a: 4, b: 2, c: 0, e: 0 })
    expect(fieldsOf({ a: 1 }, text)).toEqual({})
  })

  it('reads a record by its table of fields: its own name or the snake_case twin, another server name, a default for an absent field', () => {
    const read = recordReader<{ orderNo: string; amountCents: number; paid: boolean }>({ orderNo: text, amountCents: ['amount_cents', int], paid: unlessAbsent(bool, true) })
    expect(read({ order_no: ' A1 ', amount_cents: '1250' })).toEqual({ orderNo: 'A1', amountCents: 1250, paid: true })
    expect(read({ orderNo: null, order_no: 'B2', paid: 0 })).toEqual({ orderNo: 'B2', amountCents: 0, paid: false })
    expect(field({ payTime: 'x', pay_time: 'y' }, 'payTime')).toBe('x')
  })

  it('reads ids and fails on blank ones with the label', () => {
    expect(id(' 9 ', '订单编号')).toBe('9')
    expect(() => id('  ', '订单编号')).toThrow('订单编号 格式异常')
  })

  it('keeps plain objects only', () => {
    expect(asObject({ a: 1 })).toEqual({ a: 1 })
    expect(asObject([1])).toBeNull()
    expect(asObject(new Date())).toBeNull()
    expect(objects([{ a: 1 }, null, 'x', [2], { a: 3 }], (o) => o.a)).toEqual([1, 3])
    expect(objects('nope', (o) => o)).toEqual([])
    expect(strings([' a ', '', '  ', 3, null, {}])).toEqual(['a', '3'])
  })

  it.each([
    ['2024-05-01 10:00:00', '2024-05-01T02:00:00.000Z'],
    ['2024-05-01T10:00:00Z', '2024-05-01T10:00:00.000Z'],
    ['2024-05-01T10:00:00+0100', '2024-05-01T09:00:00.000Z'],
    ['2024-05-01T10:00:00-02:00', '2024-05-01T12:00:00.000Z'],
    ['2024-05-01', '2024-04-30T16:00:00.000Z'],
    [1714528800000, '2024-05-01T02:00:00.000Z'],
  ])('serverTime(%j)', (input, iso) => {
    expect(serverTime(input)?.toISOString()).toBe(iso)
  })

  it.each([[''], ['  '], ['yesterday'], [Number.NaN], [null], [{}]])('serverTime(%j) is null', (input) => {
    expect(serverTime(input)).toBeNull()
  })
})

describe('formatters', () => {
  it('formats dates in local time with a dash for none', () => {
    const date = new Date(2024, 0, 5, 7, 3)
    expect(formatStaffDate(date)).toBe('2024-01-05 07:03')
    expect(formatStaffDate(date, { dateOnly: true })).toBe('2024-01-05')
    expect(formatStaffDate(null)).toBe('—')
    expect(formatStaffDate(new Date('x'))).toBe('—')
  })

  it.each([
    ['COMPANION', '陪', '#EC4899'],
    ['companion', '陪', '#EC4899'],
    ['COACHING', '练', '#FF6B35'],
    ['other', '练', '#FF6B35'],
    [null, '练', '#FF6B35'],
  ])('service type %j', (type, label, color) => {
    expect(serviceTypeLabel(type)).toBe(label)
    expect(serviceTypeTag(type)).toBe(label)
    expect(serviceTypeColor(type)).toBe(color)
  })
})

describe('envelope decoding', () => {
  it.each([
    [{ code: 200 }, 200],
    [{ code: '0' }, 0],
    [{ code: ' 500 ' }, 500],
    [{ code: 'x' }, -1],
    [{}, -1],
    ['text', -1],
  ])('envelopeCode(%j) = %s', (envelope, code) => {
    expect(envelopeCode(envelope)).toBe(code)
  })

  it('accepts code "0" as success and fails other codes with msg or the fallback', () => {
    expect(envelopeBody({ code: '0', data: 1 }, 'f')).toEqual({ code: '0', data: 1 })
    expect(() => envelopeBody({ code: 500, msg: ' 服务繁忙 ' }, '获取失败')).toThrow('服务繁忙')
    expect(() => envelopeBody({ code: 500, msg: '  ' }, '获取失败')).toThrow('获取失败')
    expect(() => envelopeBody('<html>502 Bad Gateway</html>', '获取失败')).toThrow('获取失败')
    try {
      envelopeBody({ code: 403, msg: 'no' }, 'f')
    } catch (error) {
      expect(error).toBeInstanceOf(ApiError)
      expect(error).toMatchObject({ name: 'ApiError', code: 403, forbidden: true })
    }
  })

  it.each([
    [403, { code: 500, msg: '服务繁忙' }, 500, true],
    [403, null, 403, true],
    [200, { code: 403, msg: 'no' }, 403, true],
    [500, { code: 500 }, 500, false],
  ])('an answer with HTTP %s and body %j reads as code %s, forbidden %s', (status, data, code, forbidden) => {
    const error = toApiError({ response: { status, data } }, '失败')
    expect(error).toMatchObject({ code, forbidden })
  })

  it('decodes data and objects', () => {
    expect(decodeData({ code: 200, data: [1] }, 'f')).toEqual([1])
    expect(decodeObject({ code: 200, data: { a: 1 } }, (o) => o.a, '详情')).toBe(1)
    expect(() => decodeObject({ code: 200, data: [1] }, (o) => o, '详情')).toThrow('详情：对象格式异常')
  })

  it('decodes pages from the envelope itself or from data', () => {
    expect(decodePage({ code: 200, rows: [{ v: 1 }, 'x'], total: '3' }, (o) => o.v, '列表')).toEqual({ rows: [1], total: 3 })
    expect(decodePage({ code: 0, data: { rows: [{ v: 2 }], total: 1 } }, (o) => o.v, '列表')).toEqual({ rows: [2], total: 1 })
    expect(() => decodePage({ code: 200, data: null }, (o) => o, '列表')).toThrow('列表：分页 data 格式异常')
    expect(() => decodePage({ code: 200, data: { rows: {} } }, (o) => o, '列表')).toThrow('列表：rows 格式异常')
    expect(() => decodePage({ code: 500, msg: '' }, (o) => o, '列表')).toThrow('列表')
  })
})

describe('toApiError and errorMessage', () => {
  const config = { url: '/x' }
  it.each([
    ['a workbench error as it is', new ApiError('已有', 7), '已有', 7],
    ['an HTTP failure with a JSON body', new HttpError('Request failed with status code 500', config, { status: 500, data: { code: 4001, msg: ' 余额不足 ' }, headers: {} }), '余额不足', 4001],
    ['an HTTP failure with a JSON text body', new HttpError('Request failed', config, { status: 502, data: '{"msg":"网关"}', headers: {} }), '网关', 502],
    ['an HTML error page', new HttpError('Request failed', config, { status: 502, data: '<html>bad</html>', headers: {} }), '兜底失败', 502],
    ['a network error', new HttpError('Network Error', config), '兜底失败', -1],
    ['a timeout', new HttpError('Request failed: timeout of 20000ms exceeded', config), '兜底失败', -1],
    ['an error of its own', new Error(' 自己的错误 '), '自己的错误', -1],
    ['an empty error', new Error(''), '兜底失败', -1],
    ['a string rejection', '桥接错误', '桥接错误', -1],
    ['nothing', undefined, '兜底失败', -1],
  ])('%s', (_name, error, message, code) => {
    const result = toApiError(error, '兜底失败')
    expect(result).toBeInstanceOf(ApiError)
    expect(result.message).toBe(message)
    expect(result.code).toBe(code)
  })

  it('falls back to 操作失败 by default', () => {
    expect(errorMessage(new Error('Network Error'))).toBe('操作失败')
    expect(errorMessage(new Error('明确'), 'x')).toBe('明确')
  })
})
