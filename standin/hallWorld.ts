// The order hall's world: which directions (game and service type) a provider may grab, the chat room
// that carries the hall's realtime signals, who left the hall, and the demo orders waiting there for
// 13800000002 (its market directions are the pocket-farm game's companion and coaching services).
import { marketOf } from './marketWorld'
import { escrowAccount, type OrdersArea, type StoredOrder } from './routes/orders'
import type { StandinState, StandinUser } from './state'

export const HALL_GROUP_ID = 'orvane_hall'
export const HALL_BOT = 'orvane_hall_bot'
export const HALL_SIGNAL_SCHEMA = 'velmora.hall.signal.v1'

interface ChatWorldLike {
  groups: Map<string, unknown>
  putGroup(input: Record<string, unknown>): unknown
  registerUser(profile: Record<string, unknown>): unknown
  injectMessage(input: Record<string, unknown>): unknown
}

/** "{gameId}#{SERVICE_TYPE}" of every direction the user's listed packages cover. */
export function hallScopes(state: StandinState, user: StandinUser, origin: string): Set<string> {
  const row = marketOf(state, origin).providers.find((provider) => provider.publicUserId === user.publicUserId)
  const packages = (row?.packages as Record<string, unknown>[] | undefined) ?? []
  return new Set(packages.map((pkg) => `${String(pkg.gameId)}#${String(pkg.serviceType).toUpperCase()}`))
}

function chatWorld(state: StandinState): ChatWorldLike | undefined {
  return state.services.get('chatWorld') as ChatWorldLike | undefined
}

/** The hall's chat room (created in the chat world when missing); answers its group id. */
export function ensureHallChannel(state: StandinState): string {
  const world = chatWorld(state)
  if (world && !world.groups.has(HALL_GROUP_ID)) {
    world.registerUser({ userID: HALL_BOT, nick: '接单大厅' })
    world.putGroup({ groupID: HALL_GROUP_ID, ownerID: HALL_BOT, type: 'AVChatRoom', name: '接单大厅' })
  }
  return HALL_GROUP_ID
}

/** Sends one hall signal into the hall's chat room. */
export function sendHallSignal(state: StandinState, signal: { event: string; gameId?: string; serviceType?: string; orderId?: string }): void {
  const world = chatWorld(state)
  if (!world) throw new Error('the chat world is not running')
  ensureHallChannel(state)
  const data = JSON.stringify({ schema: HALL_SIGNAL_SCHEMA, ...signal })
  world.injectMessage({ from: HALL_BOT, groupID: HALL_GROUP_ID, type: 'TIMCustomElem', payload: { data, description: '', extension: '' } })
}

/** The users who told the server they left the hall, in order (tests read it). */
export function hallLeaves(state: StandinState): string[] {
  let list = state.areas.get('hallLeaves') as string[] | undefined
  if (!list) {
    list = []
    state.areas.set('hallLeaves', list)
  }
  return list
}

const seeded = new WeakSet<OrdersArea>()

/** Adds the demo hall orders to a fresh service-order area once. */
export function seedHallOrders(area: OrdersArea, state: StandinState, make: (fields: Partial<StoredOrder>) => StoredOrder): void {
  if (seeded.has(area)) return
  seeded.add(area)
  const buyer = state.findUserByAccount('13800000001')
  if (!buyer) return
  const rows: Partial<StoredOrder>[] = [
    { packageName: '农场陪玩 2 小时', serviceType: 'COMPANION', orderKind: 'COMPANION', gameId: '104', gameName: '口袋农场', scheduleText: '今晚 20:00', buyerNote: '想要声音好听的', totalCents: 6000 },
    { packageName: '种田速成课', serviceType: 'COACHING', orderKind: 'COACHING', gameId: '104', gameName: '口袋农场', currentRank: '新手', totalCents: 4500 },
    { packageName: '星陨开黑 1 小时', serviceType: 'COMPANION', orderKind: 'COMPANION', gameId: '101', gameName: '星陨战场', zoneName: 'QQ区', totalCents: 3000 },
  ]
  for (const fields of rows) {
    const order = make({ ...fields, buyerUserId: buyer.id, providerUserId: '', status: 'HALL_OPEN', orderSource: 'HOME_DISPATCH', incomeCents: Math.floor(((fields.totalCents ?? 0) * 4) / 5) })
    order.payTime = order.createTime
    // Paid before the ledger's history begins: the escrow is an opening entry.
    area.ledger.open(escrowAccount(order.id), order.totalCents, { bizType: 'order_pay_opening' })
    order.escrowCents = order.totalCents
    area.orders.push(order)
  }
}
