// Package templates and paying an order. Paying keeps one request id per order until it succeeds, so a
// retry after a lost answer is recognised by the server and the order is charged once.
import { syncBalanceAfterPayment } from '@/auth/session'
import { ApiPath } from '@/core/apiPath'
import { decodeData, toApiError } from '@/core/envelope'
import { http } from '@/core/http'
import { createRequestIdKeeper, type RequestIdKeeper, uuid } from '@/core/requestIdKeeper'
import { normalizeServiceOrder, type ServiceOrder } from './serviceOrder'

const payKeepers = new Map<string, RequestIdKeeper>()

function payKeeper(orderId: string): RequestIdKeeper {
  let keeper = payKeepers.get(orderId)
  if (!keeper) {
    keeper = createRequestIdKeeper(uuid)
    payKeepers.set(orderId, keeper)
  }
  return keeper
}

export const packageTemplateRepository = {
  /** Pays an order from the consumption account. The same order keeps its request id until paid. */
  async pay(order: Pick<ServiceOrder, 'id' | 'totalCents'>, fundPassword: string): Promise<ServiceOrder> {
    const keeper = payKeeper(order.id)
    const requestId = keeper.idFor({ orderId: order.id, cents: order.totalCents })
    try {
      const response = await http.post(`${ApiPath.serviceOrders}/${encodeURIComponent(order.id)}/pay`, { requestId, fundPassword })
      const paid = normalizeServiceOrder(decodeData(response.data, '支付服务订单失败'))
      keeper.succeeded()
      payKeepers.delete(order.id)
      syncBalanceAfterPayment()
      return paid
    } catch (error) {
      throw toApiError(error, '支付服务订单失败')
    }
  },
  /** Forgets the kept ids (sign-out, account switch). */
  resetPayIds(): void {
    payKeepers.clear()
  },
}
