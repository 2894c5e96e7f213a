// What the order detail sheet shows of an order, by who looks at it: the requirement and information
// rows, the order group button, the split section with its note and editor entry, and the captions of
// the proofs.
import { formatCentsAsYuan } from '@/core/money'
import type { ServiceOrder } from '../serviceOrder'
import { hasOrderGroup, orderEnded, proofKindLabel, shortTime } from '../serviceOrderRules'

type Row = readonly [label: string, value: string]

export const DISPUTE_STATUS_TEXT: Readonly<Record<string, string>> = { OPEN: '待处理', PROCESSING: '处理中', RESOLVED: '已裁定', REJECTED: '已驳回', CANCELLED: '已撤回' }

/** The buyer's requirements that were filled in. */
export function requirementRows(order: ServiceOrder): Row[] {
  const rows: Row[] = [
    ['服务套餐', order.packageName],
    ['服务规格', order.serviceSpec],
    ['区服', order.zoneName],
    ['游戏大区', order.region],
    ['游戏昵称', order.roleName],
    ['当前段位', order.currentRank],
    ['偏好', order.preference],
    ['预约时间', order.scheduleText],
  ]
  return rows.filter(([, value]) => value)
}

/** The order's group, times, settlement (the provider side only) and review, each where there is one. */
export function infoRows(order: ServiceOrder, providerSide: boolean): Row[] {
  const rows: Row[] = []
  if (hasOrderGroup(order)) rows.push(['订单群', orderEnded(order) ? '订单已结束，订单群已解散' : order.groupNo || '大神接单后建立'])
  rows.push(['下单时间', shortTime(order.createTime)], ['支付时间', shortTime(order.payTime)], ['完成时间', shortTime(order.completeTime)], ['结算时间', shortTime(order.settledAt)])
  if (providerSide && order.settled) rows.push(['结算金额', formatCentsAsYuan(order.settledCents)])
  // Without a rating the review reads as its text alone; a missing rating is never shown as 5 stars.
  if (order.reviewed || order.rating !== null || order.reviewText) {
    const parts = [order.rating !== null ? `${order.rating} 星` : '', order.reviewText].filter(Boolean)
    rows.push(['用户评价', parts.join(' · ') || '已评价'])
  }
  return rows.filter(([, value]) => value)
}

/** The label of the order group button; empty where there is no group to enter or join. */
export function groupButtonText(order: ServiceOrder, providerSide: boolean): string {
  if (!hasOrderGroup(order) || orderEnded(order)) return ''
  const external = !providerSide && order.orderSource === 'EXTERNAL_CHANNEL' && order.providerUserId !== ''
  if (!order.groupChatId && !external) return ''
  if (order.groupChatId && order.csStaffName) return '进入订单群（订单客服 · 大神 · 你）'
  return order.groupChatId ? '进入订单群' : '加入订单群'
}

/** The split section shows to the provider side once there are shares, or to an owner who may still split. */
export function splitShown(order: ServiceOrder, providerSide: boolean): boolean {
  const plan = order.split
  return Boolean(providerSide && plan && (plan.slots.length > 0 || (plan.viewerRole === 'OWNER' && (plan.editable || plan.canCreate))))
}

/** The note beside the split heading: a member's own share, or how many shares wait for an answer. */
export function splitNote(order: ServiceOrder): string {
  const plan = order.split
  if (!plan) return ''
  if (order.viewerRole === 'MEMBER') return `我是第 ${plan.viewerSlotNo ?? '-'} 份`
  const open = plan.slots.filter((slot) => slot.status !== 'ACCEPTED').length
  return open === 0 ? '全部已接受' : `还有 ${open} 份未接受`
}

/** The owner's way into the split editor: while the plan may still change, or a split may be made. */
export function splitEntryText(order: ServiceOrder): string {
  const plan = order.split
  if (!plan || plan.viewerRole !== 'OWNER' || !(plan.editable || plan.canCreate)) return ''
  return plan.slots.length > 0 ? '管理拆分' : '拆分订单'
}

/** A proof's caption: its kind, and in a split order who uploaded it ("我" for one's own). */
export function proofCaption(order: ServiceOrder, proofIndex: number): string {
  const proof = order.proofs[proofIndex]
  const label = proofKindLabel(proof.kind)
  if (!order.split) return label
  const people = [order.split.owner, ...order.split.slots.map((slot) => slot.member)]
  const who = proof.mine ? '我' : people.find((person) => person?.userId && person.userId === proof.uploaderUserId)?.nickname || ''
  return who ? `${who} · ${label}` : label
}

/** When a stalled share may be taken back: month-day and time. */
export function reclaimTime(date: Date): string {
  const pad = (n: number) => String(n).padStart(2, '0')
  return `${date.getMonth() + 1}-${date.getDate()} ${pad(date.getHours())}:${pad(date.getMinutes())}`
}
