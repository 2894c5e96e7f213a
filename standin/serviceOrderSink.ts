// Where quotes and creations place the service orders they make. The service-order area keeps the orders
// when it offers its book (`state.services.get('serviceOrderBook')`); until then a small list here holds
// them so a created or paid order can still be read back.
import type { StandinState, StandinUser } from './state'

export interface PlacedOrderInput {
  buyerUserId: string
  providerUserId: string | null
  orderSource: string
  status: string
  gameId: string
  serviceType: string
  zoneId: string | null
  packageName: string
  packageTemplateId: string | null
  authorizationId: string | null
  serviceSpec: string
  description: string
  totalCents: number
  buyerNote: string
  scheduleText: string
  paid: boolean
}

export interface PlacedOrder {
  id: string
  orderNo: string
  view(viewer: StandinUser): Record<string, unknown>
}

export interface ServiceOrderBook {
  place(input: PlacedOrderInput): PlacedOrder
}

interface SinkArea {
  orders: (PlacedOrderInput & { id: string; orderNo: string })[]
  next: number
}

function yuan(cents: number): string {
  return `${Math.floor(cents / 100)}.${String(cents % 100).padStart(2, '0')}`
}

export function placeServiceOrder(state: StandinState, input: PlacedOrderInput): PlacedOrder {
  const book = state.services.get('serviceOrderBook') as ServiceOrderBook | undefined
  if (book) return book.place(input)
  let area = state.areas.get('serviceOrderSink') as SinkArea | undefined
  if (!area) {
    area = { orders: [], next: 1 }
    state.areas.set('serviceOrderSink', area)
  }
  const id = `SO-${String(area.next).padStart(5, '0')}`
  const orderNo = `SO2026121600${String(area.next).padStart(4, '0')}`
  area.next += 1
  const record = { ...input, id, orderNo }
  area.orders.push(record)
  return {
    id,
    orderNo,
    view: () => ({ id, orderNo, status: record.status, orderSource: record.orderSource, gameId: record.gameId, serviceType: record.serviceType, packageName: record.packageName, totalAmount: yuan(record.totalCents), buyerNote: record.buyerNote, scheduleText: record.scheduleText }),
  }
}
