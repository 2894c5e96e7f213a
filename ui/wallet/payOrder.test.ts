import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { ApiError } from '@/core/envelope'
import { createRequestIdKeeper } from '@/core/requestIdKeeper'
import { abortError, countdownText, isFramablePayPage, isPaymentWaitTimeout, orderPayChannels, waitForPaid, type PayOrder } from './payOrder'

const order = (status: string): PayOrder => ({ orderNo: 'MO1', channel: 'alipay', amountCents: 100, status, qrCode: 'q', payPageUrl: '' })
const lost = () => new ApiError('查询失败', -1, { outcomeUnknown: true })
const texts = { statusError: (s: string) => `状态异常（${s}）`, timeout: '确认超时', abort: abortError }

type Step = string | Error

function loaderOf(steps: Step[]) {
  let index = 0
  const load = vi.fn(async () => {
    const step = steps[Math.min(index, steps.length - 1)]
    index += 1
    if (step instanceof Error) throw step
    return order(step)
  })
  return load
}

beforeEach(() => {
  vi.useFakeTimers()
})
afterEach(() => {
  vi.useRealTimers()
})

describe('waiting for a paid order', () => {
  it.each([
    ['pending then paid', ['pending', 'pending', 'paid'], { paid: true, loads: 3 }],
    ['"PAID" in capitals', ['pending', 'PAID'], { paid: true, loads: 2 }],
    ['a closed order', ['pending', 'closed'], { error: '状态异常（closed）', loads: 2 }],
    ['a network error, then paid', ['pending', lost(), 'paid'], { paid: true, loads: 3 }],
    ['a refusal', ['pending', new ApiError('订单不存在', 404)], { error: '订单不存在', loads: 2 }],
    ['pending to the deadline', ['pending'], { error: '确认超时', loads: 150, timeout: true }],
    ['network errors to the deadline', [lost()], { error: '确认超时', loads: 150, timeout: true }],
  ] as [string, Step[], { paid?: boolean; error?: string; loads: number; timeout?: boolean }][])('%s', async (_name, steps, outcome) => {
    const load = loaderOf(steps)
    const result = waitForPaid(load, texts, { timeoutMs: 300_000, intervalMs: 2000 }).then(
      (value) => ({ value }),
      (error: unknown) => ({ error }),
    )
    await vi.advanceTimersByTimeAsync(301_000)
    const settled = await result
    if (outcome.paid) expect('value' in settled && settled.value.status.toLowerCase()).toBe('paid')
    else {
      expect('error' in settled && (settled.error as Error).message).toBe(outcome.error)
      expect(isPaymentWaitTimeout('error' in settled ? settled.error : null)).toBe(Boolean(outcome.timeout))
    }
    expect(load).toHaveBeenCalledTimes(outcome.loads)
  })

  it('an abort during the sleep ends the wait without another load', async () => {
    const load = loaderOf(['pending'])
    const controller = new AbortController()
    const result = waitForPaid(load, texts, { signal: controller.signal }).catch((error: unknown) => error)
    await vi.advanceTimersByTimeAsync(500)
    controller.abort()
    await vi.advanceTimersByTimeAsync(10_000)
    expect(((await result) as Error).name).toBe('AbortError')
    expect(load).toHaveBeenCalledTimes(1)
  })
})

describe('request ids of money operations', () => {
  it.each([
    ['a lost answer', 'retry', 100, true],
    ['a refusal', 'retry', 100, true],
    ['a success', 'success', 100, false],
    ['a changed amount', 'retry', 200, false],
  ] as [string, 'retry' | 'success', number, boolean][])('after %s the id is kept: %s', (_name, outcome, nextAmount, same) => {
    let n = 0
    const keeper = createRequestIdKeeper(() => `id${(n += 1)}`)
    const first = keeper.idFor({ amountCents: 100 })
    if (outcome === 'success') keeper.succeeded()
    expect(keeper.idFor({ amountCents: nextAmount }) === first).toBe(same)
  })
})

describe('pay stage helpers', () => {
  it('puts alipay first and keeps the rest in order', () => {
    expect(orderPayChannels([{ code: 'wechat' }, { code: 'balance' }, { code: 'alipay' }]).map((c) => c.code)).toEqual(['alipay', 'wechat', 'balance'])
  })

  it.each([
    [300_000, '5:00'],
    [299_001, '5:00'],
    [299_000, '4:59'],
    [61_000, '1:01'],
    [0, '0:00'],
    [-5000, '0:00'],
  ])('%i ms left reads %s', (left, textOut) => {
    expect(countdownText(1_000_000 + left, 1_000_000)).toBe(textOut)
  })

  it.each([
    ['https://pay.example/p', false, true],
    ['http://pay.example/p', false, false],
    ['http://pay.example/p', true, true],
    ['javascript:alert(1)', true, false],
    ['data:text/html,x', true, false],
    ['not a url', true, false],
  ])('%s (http allowed: %s) framed: %s', (url, allowHttp, framed) => {
    expect(isFramablePayPage(url, allowHttp)).toBe(framed)
  })
})
