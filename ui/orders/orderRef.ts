// The part of a newly created or paid order that the creation and quote views act on: which order it is,
// so that its sheet can be opened and its payment continued.
import { ApiError, asObject, text } from '@/core/envelope'
import { yuanToCents } from '@/wallet/money'

export interface OrderRef {
  id: string
  orderNo: string
  status: string
  /** The amount to pay, in cents (0 when the answer carries none). */
  totalCents: number
}

export function readOrderRef(raw: unknown, fallback: string): OrderRef {
  const data = asObject(raw)
  const id = text(data?.id)
  if (!data || !id) throw new ApiError(fallback)
  return { id, orderNo: text(data.orderNo), status: text(data.status).toUpperCase(), totalCents: yuanToCents(data.totalAmount ?? data.amount) ?? 0 }
}
