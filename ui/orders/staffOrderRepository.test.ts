import { afterEach, beforeEach, describe, expect, it } from 'vitest'
import { endSignedInHttp, startSignedInHttp } from '@/core/testServer'
import { ApiError } from '@/core/envelope'
import { setHttpTransport, type TransportRequest } from '@/core/http'
import { readEntryOptions, readStaffOrder, staffOrderRepository } from './staffOrderRepository'

const seen: TransportRequest[] = []

function serve(answer: unknown, status = 200): void {
  setHttpTransport(async (request) => {
    seen.push(request)
    if (answer === 'network') throw new TypeError('fetch failed')
    return { status, headers: {}, bodyText: JSON.stringify(answer) }
  })
}

function last(): { method: string; path: string; query: Record<string, string>; body: unknown } {
  const request = seen[seen.length - 1]
  const url = new URL(request.url)
  return { method: request.method, path: url.pathname, query: Object.fromEntries(url.searchParams), body: typeof request.body === 'string' ? JSON.parse(request.body) : undefined }
}

beforeEach(() => {
  seen.splice(0)
  startSignedInHttp()
})

afterEach(() => {
  endSignedInHttp()
})

describe('staff order amounts in exact cents', () => {
  it.each([
    ['a decimal text', '0.30', 30],
    ['a number the JSON reader made binary', 0.1 + 0.2, 30],
    ['a large text', '12345678.99', 1_234_567_899],
    ['an absent amount', undefined, 0],
    ['an unreadable amount', 'abc', null],
  ])('reads %s', (_name, totalAmount, cents) => {
    expect(readStaffOrder({ id: '1', totalAmount }).totalCents).toBe(cents)
  })

  it('keeps missing bounds, package prices and split amounts apart from zero', () => {
    const options = readEntryOptions({ games: [], packages: [{ id: 'P1', price: '25.50' }], customMinAmount: '', customMaxAmount: '50000.00' })
    expect([options.packages[0].priceCents, options.customMinCents, options.customMaxCents]).toEqual([2550, null, 5_000_000])
    const order = readStaffOrder({ id: '1', split: { members: [{ slotNo: 1, percent: '33.5', amount: null }, { slotNo: 2, percent: 20, amount: '16.00' }] }, dispute: { buyerRefundAmount: '9.99' } })
    expect(order.split?.members.map((m) => [m.percent, m.amountCents])).toEqual([[33.5, null], [20, 1600]])
    expect([order.dispute?.buyerRefundCents, order.dispute?.providerSettlementCents]).toEqual([999, 0])
  })
})

describe('staff order calls', () => {
  it.each([
    ['orders with defaults, empty fields left out', () => staffOrderRepository.orders({ status: '', keyword: '  ' }), { code: 200, rows: [], total: 0 }, 'GET', '/app/staff/order/orders', { pageNum: '1', pageSize: '20' }, undefined],
    ['publish with an empty body', () => staffOrderRepository.publish('8 8'), { code: 200 }, 'POST', '/app/staff/order/orders/8%208/publish', {}, {}],
    ['freeze with the reason', () => staffOrderRepository.freeze('88', '核查'), { code: 200 }, 'POST', '/app/staff/order/orders/88/freeze', {}, { reason: '核查' }],
    ['an external refund without remark', () => staffOrderRepository.confirmExternalRefund('88', '   '), { code: 200 }, 'POST', '/app/staff/order/orders/88/external-refund', {}, {}],
    ['a trimmed account lookup', () => staffOrderRepository.buyerByAccount(' 13800000001 '), { code: 200, data: { userId: 'u1' } }, 'GET', '/app/staff/order/buyer-lookup', { account: '13800000001' }, undefined],
    ['a trimmed outside number', () => staffOrderRepository.checkExternalOrder(' TB-1 '), { code: 200, data: { used: false } }, 'GET', '/app/staff/order/external-check', { externalOrderNo: 'TB-1' }, undefined],
    ['a work status with its version', () => staffOrderRepository.changeWorkStatus('BUSY', 3), { code: 200, data: { staffId: 'S1' } }, 'PUT', '/app/staff/order/work-status', {}, { workStatus: 'BUSY', version: 3 }],
    ['options of one game', () => staffOrderRepository.options({ gameId: '101', serviceType: null }), { code: 200, data: {} }, 'GET', '/app/staff/order/options', { gameId: '101' }, undefined],
  ])('%s', async (_name, run, answer, method, path, query, body) => {
    serve(answer)
    await (run as () => Promise<unknown>)()
    expect(last()).toEqual({ method, path, query, body })
  })

  it('answers the new order number of an entry, from text or an object', async () => {
    serve({ code: 200, data: 'SO1' })
    await expect(staffOrderRepository.createOrder({ requestId: 'cs-1', zoneId: null, buyerNote: '' })).resolves.toBe('SO1')
    expect(last().body).toEqual({ requestId: 'cs-1' })
    serve({ code: 200, data: { orderNo: 'SO2' } })
    await expect(staffOrderRepository.createOrder({})).resolves.toBe('SO2')
  })

  it.each([
    ['an order without id', () => staffOrderRepository.order('1'), { code: 200, data: { orderNo: 'SO1' } }, '订单主键 格式异常', -1],
    ['a profile without staff id', () => staffOrderRepository.me(), { code: 200, data: { nickname: 'x' } }, '客服主键 格式异常', -1],
    ['a lookup without user id', () => staffOrderRepository.buyerByAccount('x'), { code: 200, data: { account: 'x' } }, '买家主键 格式异常', -1],
    ['an empty entry answer', () => staffOrderRepository.createOrder({}), { code: 200, data: '' }, '录单返回的订单号为空', -1],
    ['a refusal with its message', () => staffOrderRepository.publish('1'), { code: 500, msg: '订单已冻结，解冻后才能发布' }, '订单已冻结，解冻后才能发布', 500],
    ['a refusal without message', () => staffOrderRepository.summary(), { code: 500 }, '获取订单工作概览失败', 500],
    ['a 403 keeps its code', () => staffOrderRepository.orders(), { code: 403, msg: '没有订单客服权限' }, '没有订单客服权限', 403],
  ])('%s fails with its text', async (_name, run, answer, message, code) => {
    serve(answer)
    const failure = await (run as () => Promise<unknown>)().catch((error: unknown) => error)
    expect(failure).toBeInstanceOf(ApiError)
    expect([(failure as ApiError).message, (failure as ApiError).code]).toEqual([message, code])
  })

  it('reads statuses upper-cased and an unknown one as it is', async () => {
    serve({ code: 200, rows: [{ id: '1', status: 'hall_open', frozen: '1' }, { id: '2', status: 'MYSTERY', frozen: 1 }], total: 41 })
    const page = await staffOrderRepository.orders()
    expect(page.total).toBe(41)
    expect(page.rows.map((row) => [row.status, row.frozen])).toEqual([['HALL_OPEN', true], ['MYSTERY', true]])
  })
})
