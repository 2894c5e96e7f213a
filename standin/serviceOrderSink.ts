// Where quotes and creations place the service orders they make: in the service-order area's own list,
// so the order's sheet, payment and later steps work on it like on any other order.
import { GAMES } from './market/seed'
import { blankOrder, escrowAccount, ordersArea, type StoredOrder } from './routes/orders'
import type { StandinState } from './state'

export interface PlacedOrderInput {
  buyerUserId: string
  providerUserId: string | null
  orderSource: string
  status: string
  gameId: string
  serviceType: string
  zoneId: string | null
  packageName: string
  serviceSpec: string
  totalCents: number
  buyerNote: string
  scheduleText: string
}

export interface PlacedOrder {
  order: StoredOrder
  view(userId: string): Record<string, unknown>
}

/** The platform keeps a fifth of an order; the rest is the provider's income. */
export function providerIncome(totalCents: number): number {
  return totalCents - Math.floor(totalCents / 5)
}

export function placeServiceOrder(state: StandinState, input: PlacedOrderInput): PlacedOrder {
  const area = ordersArea(state)
  const game = GAMES.find((g) => g.id === input.gameId)
  const now = Date.now()
  const id = String(area.nextId++)
  const order: StoredOrder = {
    ...blankOrder(id, now),
    buyerUserId: input.buyerUserId,
    providerUserId: input.providerUserId ?? '',
    status: input.status,
    orderSource: input.orderSource,
    gameId: input.gameId,
    gameName: game?.gameName ?? '',
    serviceType: input.serviceType,
    orderKind: input.serviceType,
    zoneName: game?.zones.find((zone) => zone.id === input.zoneId)?.zoneName ?? '',
    region: '',
    packageName: input.packageName,
    serviceSpec: input.serviceSpec,
    currentRank: '',
    buyerNote: input.buyerNote,
    scheduleText: input.scheduleText,
    totalCents: input.totalCents,
    incomeCents: providerIncome(input.totalCents),
    events: [{ title: '创建订单', description: '', time: now }],
    acceptTime: input.status === 'ACCEPTED' ? now : null,
    payDeadline: input.status === 'PENDING_PAYMENT' ? now + 24 * 3600_000 : null,
  }
  area.orders.push(order)
  const view = state.services.get('serviceOrderView') as ((order: StoredOrder, userId: string) => Record<string, unknown>) | undefined
  return { order, view: (userId) => (view ? view(order, userId) : { id: order.id, orderNo: order.orderNo, status: order.status }) }
}

/** Books a payment of an order into its escrow. */
export function escrowPayment(state: StandinState, order: StoredOrder, fromAccount: string): void {
  const area = ordersArea(state)
  area.ledger.move(fromAccount, escrowAccount(order.id), order.totalCents, { bizType: 'order_pay', bizId: order.orderNo, title: '服务订单支付' })
  order.escrowCents = order.totalCents
  order.payTime = Date.now()
}
