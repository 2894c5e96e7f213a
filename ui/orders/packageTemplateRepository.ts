// Platform packages and the orders a buyer creates from a package: a self order of a platform package
// (to the hall or to staff dispatch) and a direct order of one provider's package, and their payment.
// Paying keeps one request id per order until it succeeds, so a retry after a lost answer is recognised
// by the server and the order is charged once.
import { syncBalanceAfterPayment } from '@/auth'
import { callApi } from '@/core/apiCall'
import { ApiPath } from '@/core/apiPath'
import { decodeData, int, objects, strings, text, toApiError } from '@/core/envelope'
import { http } from '@/core/http'
import { createRequestIdKeeper, type RequestIdKeeper, uuid } from '@/core/requestIdKeeper'
import { yuanCents } from '@/core/money'
import type { ProviderPackage } from '@/market'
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

/** A platform package: a provider's package without the provider, named by its own id. Zone ids empty
 *  means every zone. */
export type PackageTemplate = Omit<ProviderPackage, 'packageTemplateId' | 'authorizationId'> & { id: string }

export interface SelfOrderRequest {
  gameId: string
  serviceType: string
  zoneId: string
  packageTemplateId: string
  scheduleText: string
  buyerNote: string
  requestId: string
}

export interface DirectOrderRequest {
  authorizationId: string
  zoneId: string
  packageTemplateId: string
  scheduleText: string
  buyerNote: string
  requestId: string
}

export function readPackageTemplates(data: unknown): PackageTemplate[] {
  return objects(data, (row) => ({
    id: text(row.id),
    packageName: text(row.packageName),
    description: text(row.description),
    priceCents: yuanCents(row.price),
    durationMinutes: int(row.durationMinutes),
    serviceSpec: text(row.serviceSpec),
    gameId: text(row.gameId),
    serviceType: text(row.serviceType).toUpperCase(),
    groupId: text(row.groupId),
    groupName: text(row.groupName),
    zoneIds: strings(row.zoneIds),
  })).filter((pkg) => pkg.id)
}

/** A package fits a zone when it names no zones, or names that one; without a zone every package fits. */
export function packageFitsZone(pkg: { zoneIds: readonly string[] }, zoneId: string | null | undefined): boolean {
  if (!zoneId) return true
  return pkg.zoneIds.length === 0 || pkg.zoneIds.includes(String(zoneId))
}

function orderReader(fallback: string) {
  return (raw: unknown): ServiceOrder => normalizeServiceOrder(decodeData(raw, fallback))
}

export const packageTemplateRepository = {
  packageTemplates(gameId: string, serviceType: string): Promise<PackageTemplate[]> {
    const fallback = '获取平台套餐失败'
    return callApi(fallback, () => http.get(ApiPath.serviceOrderPackageTemplates, { params: { gameId, serviceType } }), (raw) => readPackageTemplates(decodeData(raw, fallback)))
  },

  create(request: SelfOrderRequest): Promise<ServiceOrder> {
    const body = {
      gameId: request.gameId,
      serviceType: request.serviceType,
      zoneId: request.zoneId || null,
      packageTemplateId: request.packageTemplateId,
      quantity: 1,
      durationText: '',
      scheduleText: request.scheduleText,
      buyerNote: request.buyerNote,
      requestId: request.requestId,
    }
    return callApi('创建订单失败', () => http.post(ApiPath.serviceOrderDispatch, body), orderReader('创建订单失败'))
  },

  createDirect(request: DirectOrderRequest): Promise<ServiceOrder> {
    const body = {
      authorizationId: request.authorizationId,
      zoneId: request.zoneId || null,
      packageTemplateId: request.packageTemplateId,
      quantity: 1,
      buyerNote: request.buyerNote,
      durationText: '',
      scheduleText: request.scheduleText,
      requestId: request.requestId,
    }
    return callApi('创建服务订单失败', () => http.post(ApiPath.serviceOrders, body), orderReader('创建服务订单失败'))
  },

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
