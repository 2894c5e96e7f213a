// The service-order API: actions, disputes, pages and counts, proofs, the hall, grabbing, the order group
// and split answers. Every order answer goes through `normalizeServiceOrder`; every failure becomes the
// workbench error with the server's message or the operation's fallback text.
import { ApiPath } from '@/core/apiPath'
import { StaffWorkbenchError, asObject, envelopeBody, objects, text, toApiError } from '@/core/envelope'
import { requestData } from '@/core/apiCall'
import { http } from '@/core/http'
import { normalizeServiceOrder, type OrderDispute, type ServiceOrder } from './serviceOrder'

export interface ServiceOrderPage {
  rows: ServiceOrder[]
  nextCursor: string
}

export interface ServiceOrderPageQuery {
  providerSide: boolean
  statuses?: readonly string[]
  excludeStatuses?: readonly string[]
  cursor?: string
  limit?: number
}

export type StatusCounts = Record<string, number>

export interface HallChannel {
  groupId: string
  /** "{gameId}#{SERVICE_TYPE}" for each game and service type the provider receives. */
  scopes: Set<string>
}

export interface DisputeRequest {
  reason: string
  description: string
  evidenceOssIds: string[]
}

export interface ActionExtras {
  reason?: string
  rating?: number
  reviewText?: string
}

export const SERVICE_ORDERS_CHANGED_EVENT = 'bv:service-orders-changed'
export const OPEN_PROVIDER_DESK_EVENT = 'bv:open-provider-desk'
export const OPEN_MY_ORDERS_EVENT = 'bv:open-my-orders'
export const OPEN_PROVIDER_ONBOARDING_EVENT = 'bv:open-provider-onboarding'

const base = ApiPath.serviceOrders
const splits = ApiPath.orderSplits
const enc = encodeURIComponent

/** Calls whose answer carries nothing: only the envelope's code is looked at. */
async function callBare(fallback: string, run: () => Promise<{ data: unknown }>): Promise<void> {
  try {
    const response = await run()
    envelopeBody(response.data, fallback)
  } catch (error) {
    throw toApiError(error, fallback)
  }
}

function orderOf(data: unknown): ServiceOrder {
  return normalizeServiceOrder(data)
}

function readPage(data: unknown): ServiceOrderPage {
  const page = asObject(data) ?? {}
  return { rows: objects(page.rows, (row) => normalizeServiceOrder(row)), nextCursor: text(page.nextCursor) }
}

function readCounts(data: unknown): StatusCounts {
  const counts: StatusCounts = {}
  for (const [status, value] of Object.entries(asObject(data) ?? {})) {
    const count = typeof value === 'number' ? value : typeof value === 'string' && value.trim() !== '' ? Number(value) : Number.NaN
    if (Number.isFinite(count)) counts[status.toUpperCase()] = count
  }
  return counts
}

export const serviceOrderRepository = {
  action(order: Pick<ServiceOrder, 'id' | 'version'>, action: string, extras: ActionExtras = {}): Promise<ServiceOrder> {
    const body: Record<string, unknown> = { action, reason: extras.reason ?? '', version: order.version }
    if (extras.rating !== undefined) body.rating = extras.rating
    if (extras.reviewText !== undefined) body.reviewText = extras.reviewText
    return requestData('处理服务订单失败', () => http.post(`${base}/${enc(order.id)}/actions`, body), orderOf)
  },
  openDispute(orderId: string, request: DisputeRequest): Promise<void> {
    return callBare('发起订单纠纷失败', () => http.post(`${base}/${enc(orderId)}/disputes`, request))
  },
  cancelDispute(dispute: Pick<OrderDispute, 'id' | 'version'>, reason: string): Promise<void> {
    return callBare('撤回订单纠纷失败', () => http.post(`${base}/disputes/${enc(dispute.id)}/cancel`, { reason, version: dispute.version }))
  },
  serviceOrderDetail(orderId: string): Promise<ServiceOrder> {
    return requestData('获取订单详情失败', () => http.get(`${base}/${enc(orderId)}`), orderOf)
  },
  page(query: ServiceOrderPageQuery): Promise<ServiceOrderPage> {
    const params: Record<string, string | number> = { side: query.providerSide ? 'provider' : 'buyer', limit: query.limit ?? 20 }
    if (query.statuses?.length) params.statuses = query.statuses.join(',')
    else if (query.excludeStatuses?.length) params.excludeStatuses = query.excludeStatuses.join(',')
    if (query.cursor) params.cursor = query.cursor
    return requestData('获取服务订单失败', () => http.get(`${base}/page`, { params }), readPage)
  },
  statusCounts(providerSide: boolean): Promise<StatusCounts> {
    return requestData('获取订单数量失败', () => http.get(`${base}/status-counts`, { params: { side: providerSide ? 'provider' : 'buyer' } }), readCounts)
  },
  uploadProof(order: Pick<ServiceOrder, 'id' | 'version'>, proofKind: string, ossIds: string[]): Promise<ServiceOrder> {
    return requestData('上传订单凭证失败', () => http.post(`${base}/${enc(order.id)}/proofs`, { proofKind, ossIds, version: order.version }), orderOf)
  },
  hall(): Promise<ServiceOrder[]> {
    return requestData('获取接单大厅失败', () => http.get(`${base}/hall`), (data) => {
      const rows = Array.isArray(data) ? data : asObject(data)?.rows
      return objects(rows, (row) => normalizeServiceOrder(row))
    })
  },
  hallChannel(): Promise<HallChannel> {
    return requestData('获取大厅频道失败', () => http.get(`${base}/hall/channel`), (data) => {
      const body = asObject(data) ?? {}
      const scopes = new Set<string>()
      for (const scope of objects(body.scopes, (item) => item)) scopes.add(`${text(scope.gameId)}#${text(scope.serviceType).toUpperCase()}`)
      return { groupId: text(body.groupId), scopes }
    })
  },
  async leaveHall(): Promise<void> {
    // Leaving the hall is a courtesy to the server; the client has already stopped listening.
    await callBare('', () => http.post(`${base}/hall/leave`, {})).catch(() => {})
  },
  grab(order: Pick<ServiceOrder, 'id' | 'version'>): Promise<ServiceOrder> {
    return requestData('抢单失败', () => http.post(`${base}/${enc(order.id)}/grab`, { version: order.version }), orderOf)
  },
  joinOrderGroup(orderId: string): Promise<ServiceOrder> {
    return requestData('暂时无法进入订单群', () => http.post(`${base}/${enc(orderId)}/group/join`, {}), orderOf)
  },
  acceptSplit(orderId: string, slotNo: number): Promise<void> {
    return callBare('接受分份失败', () => http.post(`${splits}/${enc(orderId)}/slots/${enc(String(slotNo))}/accept`, {}))
  },
  rejectSplit(orderId: string, slotNo: number): Promise<void> {
    return callBare('拒绝分份失败', () => http.post(`${splits}/${enc(orderId)}/slots/${enc(String(slotNo))}/reject`, {}))
  },
}

// ---- Shared functions ----

/** Tells the lists, the hall, the desk and the Me hub that an order changed. */
export function notifyServiceOrdersChanged(): void {
  window.dispatchEvent(new Event(SERVICE_ORDERS_CHANGED_EVENT))
}

export interface ProviderDeskRequest {
  section?: string
  contractView?: string
  [key: string]: unknown
}

export function openProviderDesk(request: ProviderDeskRequest): void {
  window.dispatchEvent(new CustomEvent(OPEN_PROVIDER_DESK_EVENT, { detail: request }))
}

export function openMyOrders(): void {
  window.dispatchEvent(new Event(OPEN_MY_ORDERS_EVENT))
}

export function openProviderOnboarding(): void {
  window.dispatchEvent(new Event(OPEN_PROVIDER_ONBOARDING_EVENT))
}

export const ACCEPT_LIMIT_TITLES: Readonly<Record<number, string>> = Object.freeze({
  4291: '同时接单已达上限',
  4292: '开通权益后才能接单',
  4293: '权益等级不足',
})

export function isAcceptLimitError(error: unknown): boolean {
  return error instanceof StaffWorkbenchError && error.code in ACCEPT_LIMIT_TITLES
}
