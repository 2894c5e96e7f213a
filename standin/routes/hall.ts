// Controls of the order hall: a realtime signal into the hall's chat room, and an order grabbed by
// another provider (so a journey's own grab loses).
import type { StandinApi } from '../api'
import { ensureHallChannel, hallLeaves, sendHallSignal } from '../hallWorld'
import { ordersArea } from './orders'

export function register(api: StandinApi): void {
  const { state } = api
  state.onReset('hall', () => {
    state.areas.delete('hallLeaves')
  })

  /** {event, gameId, serviceType, orderId}: a hall signal as the server sends it (any field may be left out). */
  api.control('hall-signal', (body) => {
    const text = (value: unknown) => (value === undefined || value === null ? undefined : String(value))
    sendHallSignal(state, { event: String(body.event ?? ''), gameId: text(body.gameId), serviceType: text(body.serviceType), orderId: text(body.orderId) })
    return ensureHallChannel(state)
  })

  /** {orderId}: another provider grabs the order first. */
  api.control('hall-grab-by-other', (body) => {
    const order = ordersArea(state).orders.find((item) => item.id === String(body.orderId ?? ''))
    if (!order || order.status !== 'HALL_OPEN') throw new Error('no open hall order with that id')
    order.status = 'ACCEPTED'
    order.providerUserId = 'market:MP001'
    order.acceptTime = Date.now()
    order.version += 1
    return { id: order.id, status: order.status }
  })

  /** The users who left the hall, in order. */
  api.control('hall-leaves', () => [...hallLeaves(state)])
}
