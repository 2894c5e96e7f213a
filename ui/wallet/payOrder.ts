// Pay orders: the record every order creation and query answers, the channel order and texts, and the
// wait that polls an order until the server reports it paid. Status words compare without case, and a
// network failure inside the wait never ends it as unpaid: the user may have paid, so it keeps polling.
import { ApiError, asObject, recordReader, text } from '@/core/envelope'
import { intCents } from '@/core/money'
import { abortableSleep } from '@/core/abortableSleep'

export interface PayOrder {
  orderNo: string
  channel: string
  amountCents: number
  status: string
  qrCode: string
  payPageUrl: string
}

export const mapPayOrder = recordReader<PayOrder>({
  orderNo: text,
  channel: ['payChannel', text],
  amountCents: intCents,
  status: ['payStatus', text],
  qrCode: text,
  payPageUrl: text,
})

export const PAY_PLATFORM = 'pc'
export const RECOMMENDED_PAY_CHANNEL = 'alipay'
export const PAY_WAIT_TIMEOUT_MS = 300_000
export const DEFAULT_WAIT_TIMEOUT_MS = 120_000
export const PAY_POLL_INTERVAL_MS = 2000
export const PAYMENT_WAIT_TIMEOUT_CODE = 408

export function isPayOrderPaid(order: PayOrder): boolean {
  return order.status.toLowerCase() === 'paid'
}

export function isPayOrderPending(order: PayOrder): boolean {
  return order.status.toLowerCase() === 'pending'
}

export function paymentWaitTimeoutError(message: string): ApiError {
  return new ApiError(message, PAYMENT_WAIT_TIMEOUT_CODE)
}

export function isPaymentWaitTimeout(error: unknown): boolean {
  return error instanceof ApiError && error.code === PAYMENT_WAIT_TIMEOUT_CODE
}

/** The server's channels with alipay first; the others keep their order. */
export function orderPayChannels<T extends { code: string }>(channels: T[]): T[] {
  const alipay = channels.filter((channel) => channel.code === RECOMMENDED_PAY_CHANNEL)
  return [...alipay, ...channels.filter((channel) => channel.code !== RECOMMENDED_PAY_CHANNEL)]
}

export function payChannelHint(code: string): string {
  if (code === 'alipay') return '推荐使用，安全快捷'
  if (code === 'wechat') return '微信安全支付'
  return '安全支付'
}

export function payChannelName(code: string): string {
  if (code === 'alipay') return '支付宝'
  if (code === 'wechat') return '微信支付'
  if (code === 'balance') return '金豆支付'
  return code
}

/** Whether a payment page may be framed: https, or http in development builds; nothing else. */
export function isFramablePayPage(url: string, allowHttp = import.meta.env.DEV): boolean {
  try {
    const parsed = new URL(url)
    return parsed.protocol === 'https:' || (allowHttp && parsed.protocol === 'http:')
  } catch {
    return false
  }
}

/** "m:ss" of the whole seconds left until the deadline, rounded up. */
export function countdownText(deadline: number, now = Date.now()): string {
  const seconds = Math.max(0, Math.ceil((deadline - now) / 1000))
  return `${Math.floor(seconds / 60)}:${String(seconds % 60).padStart(2, '0')}`
}

export interface WaitTexts {
  statusError: (status: string) => string
  timeout: string
  abort: () => Error
}

export interface WaitOptions {
  timeoutMs?: number
  intervalMs?: number
  signal?: AbortSignal
}

/**
 * Polls `load` until the order is paid. A refused or closed order ends the wait with the status error and
 * a definite server refusal ends it with that error; a failure whose outcome is unknown (no answer) only
 * costs one poll, since the order may be paid already. After the deadline: the 408 time-out.
 */
export async function waitForPaid(load: () => Promise<PayOrder>, texts: WaitTexts, options: WaitOptions = {}): Promise<PayOrder> {
  const timeoutMs = options.timeoutMs ?? DEFAULT_WAIT_TIMEOUT_MS
  const intervalMs = options.intervalMs ?? PAY_POLL_INTERVAL_MS
  const { signal } = options
  const deadline = Date.now() + timeoutMs
  while (Date.now() < deadline) {
    if (signal?.aborted) throw texts.abort()
    let order: PayOrder | null = null
    try {
      order = await load()
    } catch (error) {
      if (!(error instanceof ApiError) || !error.outcomeUnknown) throw error
    }
    if (signal?.aborted) throw texts.abort()
    if (order) {
      if (isPayOrderPaid(order)) return order
      if (!isPayOrderPending(order)) throw new ApiError(texts.statusError(order.status))
    }
    await abortableSleep(intervalMs, signal, texts.abort)
  }
  throw paymentWaitTimeoutError(texts.timeout)
}

export function abortError(): Error {
  return new DOMException('aborted', 'AbortError')
}

export function isAbortFailure(error: unknown): boolean {
  return (error instanceof DOMException && error.name === 'AbortError') || (error instanceof ApiError && error.message === '已取消支付')
}

/** A pay order from any answer object, or an error when it has no order number. */
export function requirePayOrder(data: unknown, formatError: string): PayOrder {
  const record = asObject(data)
  if (!record) throw new ApiError(formatError)
  const order = mapPayOrder(record)
  if (!order.orderNo) throw new ApiError(formatError)
  return order
}
