// The order-service workbench's rules, kept apart from its views: summary and card texts, the pager,
// the detail's banner, participants, split and dispute lines, the order's timeline, and the entry's
// amount filter, claim pattern and request id.
import { decimalText } from '@/core/decimalText'
import { serverTime } from '@/core/envelope'
import { formatCentsAsYuan } from '@/core/money'
import { orderSourceText } from '../serviceOrderRules'
import type { StaffOrder, StaffSplitMember } from '../staffOrderRepository'

export const PAGE_SIZE = 20

export interface StaffFilter {
  status: string
  label: string
}

export const STAFF_FILTERS: readonly StaffFilter[] = Object.freeze([
  { status: '', label: '跟进中' },
  { status: 'PENDING_DISPATCH', label: '待我处理' },
  { status: 'HALL_OPEN', label: '大厅待抢' },
  { status: 'IN_SERVICE', label: '服务中' },
  { status: 'SUBMITTED', label: '待确认' },
  { status: 'DISPUTE', label: '纠纷' },
])

const ENDED = new Set(['COMPLETED', 'CANCELLED', 'REFUNDED'])
const GROUP_CLOSED = new Set(['REVIEW', 'COMPLETED', 'CANCELLED', 'REFUNDED'])

/** "—" for nothing or no time, "{s} 秒" below a minute, else "{m} 分" or "{m} 分 {s} 秒". */
export function responseTimeText(seconds: number | null | undefined): string {
  if (seconds === null || seconds === undefined || !Number.isFinite(seconds) || seconds <= 0) return '—'
  const whole = Math.floor(seconds)
  if (whole < 60) return `${whole} 秒`
  const rest = whole % 60
  return rest ? `${Math.floor(whole / 60)} 分 ${rest} 秒` : `${Math.floor(whole / 60)} 分`
}

/** Pages of a list of `total` rows, at least 1. */
export function pageCount(total: number, size = PAGE_SIZE): number {
  return Math.max(1, Math.ceil(Math.max(0, total) / size))
}

export type CardHintTone = 'danger' | 'warning' | 'plain'

const CARD_HINT: Readonly<Record<string, string>> = {
  PENDING_DISPATCH: '新订单派给你了，核对需求后发布到接单大厅',
  HALL_OPEN: '已发布，等待大神抢单',
  IN_SERVICE: '大神服务中',
  SUBMITTED: '已提交完成凭证，等买家确认',
  DISPUTE: '纠纷处理中，需平台介入',
}

export function frozenReasonText(order: Pick<StaffOrder, 'frozenReason'>): string {
  return order.frozenReason.trim() || '人工核查中'
}

export function orderCardHint(order: Pick<StaffOrder, 'frozen' | 'frozenReason' | 'status'>): { text: string; tone: CardHintTone } {
  if (order.frozen) return { text: `已冻结：${frozenReasonText(order)}`, tone: 'danger' }
  return { text: CARD_HINT[order.status] ?? '点击查看详情', tone: order.status === 'PENDING_DISPATCH' ? 'warning' : 'plain' }
}

export function orderCardMeta(order: Pick<StaffOrder, 'buyerNickname' | 'gameName' | 'zoneName' | 'region' | 'masterName'>): string {
  const parts = [order.buyerNickname, order.gameName, order.zoneName, order.region, order.masterName ? `大神 ${order.masterName}` : ''].map((part) => part.trim()).filter(Boolean)
  return parts.length ? parts.join(' · ') : '—'
}

/** "冻结", "解冻", or nothing for an order that ended without being frozen. */
export function freezeAction(order: Pick<StaffOrder, 'frozen' | 'status'>): 'freeze' | 'unfreeze' | null {
  if (order.frozen) return 'unfreeze'
  return ENDED.has(order.status) ? null : 'freeze'
}

/** The order group can be entered while the order runs. */
export function canOpenGroup(order: Pick<StaffOrder, 'groupChatId' | 'status'>): boolean {
  return Boolean(order.groupChatId) && !GROUP_CLOSED.has(order.status)
}

export function groupEnded(order: Pick<StaffOrder, 'grabTime' | 'providerUserId' | 'status'>): boolean {
  return Boolean(order.grabTime || order.providerUserId) && GROUP_CLOSED.has(order.status)
}

export interface DetailBanner {
  text: string
  color: string
}

/** The status card's banner, times written by `formatTime`. */
export function detailBanner(order: StaffOrder, formatTime: (date: Date | null) => string): DetailBanner | null {
  if (order.externalRefundPending) return { text: '渠道款项还没退：请到渠道后台原路退款，完成后点「确认已在渠道退款」', color: '#f59e0b' }
  switch (order.status) {
    case 'PENDING_DISPATCH': {
      const deadline = serverTime(order.csDispatchDeadline)
      return { text: `新订单派给你了：核对需求后发布到接单大厅${deadline ? `（${formatTime(deadline)} 前未发布将由系统代发布）` : ''}`, color: '#22c55e' }
    }
    case 'HALL_OPEN': {
      const deadline = serverTime(order.hallDeadline)
      return { text: `已发布，等待大神抢单${deadline ? `（${formatTime(deadline)} 截止）` : ''}`, color: '#06b6d4' }
    }
    case 'PENDING_PAYMENT':
      return { text: '等待买家付款', color: '#06b6d4' }
    case 'DISPUTE':
      return { text: '纠纷处理中，请在群里跟进双方并收集证据', color: '#f43f5e' }
    default:
      return null
  }
}

export function frozenBannerText(order: Pick<StaffOrder, 'frozenReason'>): string {
  return `已冻结：${frozenReasonText(order)}，自动确认与各类超时已暂停`
}

export function buyerRoleText(order: Pick<StaffOrder, 'buyerUserId'>): string {
  return order.buyerUserId ? '买家' : '买家（未注册） · 买家注册后用「绑定第三方订单」认领'
}

export function providerText(order: Pick<StaffOrder, 'masterName' | 'status'>): string {
  if (order.masterName.trim()) return order.masterName
  return order.status === 'HALL_OPEN' ? '等待大神抢单' : '发布到大厅后由大神抢单'
}

const SLOT_STATUS: Readonly<Record<string, string>> = { OWNER: '主接单', ACCEPTED: '已接受', INVITED: '待对方接受', OPEN: '待分享' }

// A share's percent with at most two decimals and no trailing zeros: 33.333 reads "33.33", 50.5 "50.5".
function percentShown(value: number): string {
  return Number.isInteger(value) ? String(value) : decimalText(value, 2).replace(/\.?0+$/, '')
}


export function splitMemberName(member: StaffSplitMember): string {
  return member.owner || member.status === 'ACCEPTED' || member.status === 'INVITED' ? member.nickname || '—' : '还没分享给大神'
}

export function splitMemberLine(member: StaffSplitMember): string {
  let line = member.owner ? `主接单 · ${percentShown(member.percent)}%` : `第 ${member.slotNo} 份 · ${SLOT_STATUS[member.status] ?? member.status} · ${percentShown(member.percent)}%`
  if (member.amountCents !== null && member.amountCents >= 0) line += ` · 预计 ${formatCentsAsYuan(member.amountCents)}`
  if (member.owner || member.status === 'ACCEPTED') line += ` · 开始截图${member.startProof ? '已传' : '未传'} · 完单截图${member.finishProof ? '已传' : '未传'}`
  return line
}

const DISPUTE_STATUS: Readonly<Record<string, string>> = { OPEN: '待受理', RESOLVED: '已裁定', CANCELLED: '已撤回', REJECTED: '已驳回' }

export function disputeStatusText(status: string): { text: string; danger: boolean } {
  return { text: DISPUTE_STATUS[status] ?? '处理中', danger: status === 'OPEN' || status === 'PROCESSING' }
}

export function applicantRoleText(role: string): string {
  return role === 'BUYER' ? '买家' : role === 'PROVIDER' ? '大神' : '—'
}

const PROOF_TITLE: Readonly<Record<string, string>> = { LOGIN: '开局截图', START: '开黑截图', FINISH: '结单截图', END: '结束截图' }

export function proofTitle(kind: string): string {
  return PROOF_TITLE[kind] ?? '服务凭证'
}

export interface TimelineEntry {
  title: string
  description: string
  at: Date
}

/**
 * The order's progress, newest first: the server's events that carry a time, or, when it sent none, a
 * timeline built from the order's own times (entries without a time are left out).
 */
export function orderTimeline(order: StaffOrder): TimelineEntry[] {
  const timed = (title: string, description: string, value: string): TimelineEntry[] => {
    const at = serverTime(value)
    return at ? [{ title, description, at }] : []
  }
  const entries = order.events.length
    ? order.events.flatMap((event) => timed(event.title, event.description, event.time))
    : [
        ...timed('创建订单', orderSourceText(order.orderSource), order.createTime),
        ...timed('买家已付款', '', order.payTime),
        ...timed('发布到接单大厅', '', order.hallPublishTime),
        ...timed(order.grabSource === 'AUTO' ? '系统派给大神' : '大神抢单成功', order.masterName, order.grabTime),
        ...(order.frozen ? timed('订单冻结', frozenReasonText(order), order.frozenTime) : []),
      ]
  return entries.sort((a, b) => b.at.getTime() - a.at.getTime())
}

export function cancelSuccessText(order: Pick<StaffOrder, 'orderSource'>): string {
  return order.orderSource === 'EXTERNAL_CHANNEL' ? '已撤销，可重新录入该订单号；款项请在站外按原渠道处理' : '已撤销，已付款项会退回买家余额'
}

// ---- Entry of orders paid outside ----

const AMOUNT_PREFIX = /^\d{0,7}\.?\d{0,2}/

/**
 * What the entry's amount field keeps: every character but digits and points dropped, then the longest
 * leading part of up to 7 digits, an optional point and up to 2 more digits (so an eighth digit without
 * a point counts among those two).
 */
export function filterEntryAmount(typed: string): string {
  return AMOUNT_PREFIX.exec(typed.replace(/[^0-9.]/g, ''))?.[0] ?? ''
}

/**
 * The amount field after one edit: `typed` is everything the user typed into it so far, `kept` what the
 * field shows. Text added after what the field showed extends what was typed, so typing key by key
 * keeps what the same text typed at once keeps (a point the filter dropped still ends the number); any
 * other edit, or a field emptied or filled by the form itself, starts again from the field's text.
 */
export function editEntryAmount(before: { typed: string; kept: string }, field: string): { typed: string; kept: string } {
  const appended = filterEntryAmount(before.typed) === before.kept && field.length > before.kept.length && field.startsWith(before.kept)
  const typed = appended ? before.typed + field.slice(before.kept.length) : field
  return { typed, kept: filterEntryAmount(typed) }
}

/** The outside number an unregistered buyer can claim: letters, digits, "_" and "-", 4 to 64 of them. */
export const CLAIMABLE_NUMBER = /^[A-Za-z0-9_-]{4,64}$/
export const UNCLAIMABLE_NUMBER_TEXT = '第三方订单号只能包含字母、数字、_ 和 -，长度 4~64'

export function claimableNumber(externalOrderNo: string): boolean {
  return CLAIMABLE_NUMBER.test(externalOrderNo.replace(/\s+/g, ''))
}

/** "cs-" and the current time in whole microseconds since the epoch. */
export function entryRequestId(clock: { timeOrigin: number; now(): number } = performance): string {
  return `cs-${Math.floor((clock.timeOrigin + clock.now()) * 1000)}`
}
