// What an order means to the person looking at it: its texts and tones per side, the list tabs, the proof
// phases and the next action (hint and buttons). Pure functions only; every order view, the hall and the
// desk take their decisions from here so that the same order reads the same everywhere.
import { formatCents } from '@/core/money'
import type { OrderAction, OrderPerson, ServiceOrder, SplitPlan, SplitSlot } from './serviceOrder'
import { decimalText } from '@/core/decimalText'

// ---- Proof kinds ----

export const MAX_PROOFS_PER_PHASE = 9
const START_SET = new Set(['LOGIN', 'START'])
const FINISH_SET = new Set(['FINISH', 'END'])
const COMPANION_KINDS = new Set(['COMPANION', 'PLAY', 'ACCOMPANY'])
const COACHING_KINDS = new Set(['COACHING', 'BOOST', 'TRAINING'])

type ProofView = Pick<ServiceOrder, 'orderKind' | 'proofs'>

/** Companion or coaching is read from the order kind; an order of unknown kind is told by its proofs. */
export function isCompanionOrder(order: ProofView): boolean {
  if (COMPANION_KINDS.has(order.orderKind)) return true
  if (COACHING_KINDS.has(order.orderKind)) return false
  return order.proofs.some((proof) => proof.kind === 'START' || proof.kind === 'END')
}

export function startProofKind(order: ProofView): string {
  return isCompanionOrder(order) ? 'START' : 'LOGIN'
}

export function finishProofKind(order: ProofView): string {
  return isCompanionOrder(order) ? 'END' : 'FINISH'
}

const PROOF_LABELS: Record<string, string> = { LOGIN: '开局截图', FINISH: '结单截图', START: '开黑截图', END: '结束截图' }

export function proofKindLabel(kind: string | null | undefined): string {
  return PROOF_LABELS[String(kind ?? '').toUpperCase()] ?? '服务凭证'
}

function isStartKind(kind: string): boolean {
  return START_SET.has(kind)
}

/** The viewer's own proofs of the phase the kind belongs to. */
export function ownProofsOfPhase(order: ProofView, kind: string) {
  const set = isStartKind(kind) ? START_SET : FINISH_SET
  return order.proofs.filter((proof) => proof.mine && set.has(proof.kind))
}

function hasOwnStart(order: ProofView): boolean {
  return order.proofs.some((proof) => proof.mine && START_SET.has(proof.kind))
}

function hasOwnFinish(order: ProofView): boolean {
  return order.proofs.some((proof) => proof.mine && FINISH_SET.has(proof.kind))
}

export function missingProofKind(order: ProofView): string | null {
  if (!hasOwnStart(order)) return startProofKind(order)
  if (!hasOwnFinish(order)) return finishProofKind(order)
  return null
}

/** What "upload" means right now for the viewer. */
export function pendingProofKind(order: ProofView & Pick<ServiceOrder, 'status'>): string | null {
  if (order.status === 'ACCEPTED') return hasOwnStart(order) ? null : startProofKind(order)
  if (order.status === 'IN_SERVICE') return missingProofKind(order)
  return null
}

/** The kinds the provider may still add screenshots to (the "+" tiles of the detail sheet). */
export function appendableProofKinds(order: ProofView & Pick<ServiceOrder, 'status'>): string[] {
  const kinds: string[] = []
  const running = order.status === 'ACCEPTED' || order.status === 'IN_SERVICE'
  const start = startProofKind(order)
  if (running && !hasOwnFinish(order) && ownProofsOfPhase(order, start).length < MAX_PROOFS_PER_PHASE) kinds.push(start)
  const finish = finishProofKind(order)
  if (order.status === 'IN_SERVICE' && hasOwnStart(order) && ownProofsOfPhase(order, finish).length < MAX_PROOFS_PER_PHASE) kinds.push(finish)
  return kinds
}

export interface ProofSlot {
  kind: string
  label: string
  uploaded: boolean
  expected: boolean
}

const PROOF_SLOT_STATUSES = new Set(['ACCEPTED', 'IN_SERVICE', 'SUBMITTED', 'REVIEW', 'COMPLETED', 'DISPUTE'])

/** The two proof slots of a provider card, or none before the order was accepted. */
export function proofSlots(order: ProofView & Pick<ServiceOrder, 'status'>): ProofSlot[] {
  if (!PROOF_SLOT_STATUSES.has(order.status)) return []
  const expected = order.status === 'ACCEPTED' || order.status === 'IN_SERVICE'
  return [startProofKind(order), finishProofKind(order)].map((kind) => ({
    kind,
    label: proofKindLabel(kind),
    uploaded: ownProofsOfPhase(order, kind).length > 0,
    expected,
  }))
}

export function proofSlotText(slot: ProofSlot): string {
  return `${slot.label}${slot.uploaded ? '' : slot.expected ? ' 待传' : ' 未上传'}`
}

// ---- Display ----

export function orderTitle(order: Pick<ServiceOrder, 'packageName' | 'serviceSpec' | 'gameName'>): string {
  return order.packageName || order.serviceSpec || order.gameName
}

export function serviceCharacter(order: ProofView): string {
  return isCompanionOrder(order) ? '陪' : '练'
}

export function orderSubtitle(order: ServiceOrder): string {
  return [order.gameName, order.zoneName, serviceCharacter(order), order.serviceSpec].filter(Boolean).join(' · ')
}

export function orderMetaParts(order: ServiceOrder): string[] {
  const tail = isCompanionOrder(order) ? [order.scheduleText, order.durationText] : [order.currentRank]
  return [order.gameName, order.zoneName, order.region, ...tail].filter(Boolean)
}

const pad2 = (n: number) => String(n).padStart(2, '0')

/** "03-07 09:05" in local time; empty without a time. */
export function shortTime(date: Date | null | undefined): string {
  if (!date || Number.isNaN(date.getTime())) return ''
  return `${pad2(date.getMonth() + 1)}-${pad2(date.getDate())} ${pad2(date.getHours())}:${pad2(date.getMinutes())}`
}

const GROUP_SOURCES = new Set(['HOME_DISPATCH', 'HOME_CUSTOM', 'CS_ENTRY', 'EXTERNAL_CHANNEL'])
const ENDED_STATUSES = new Set(['REVIEW', 'COMPLETED', 'CANCELLED', 'REFUNDED'])

export function hasOrderGroup(order: Pick<ServiceOrder, 'orderSource' | 'groupChatId'>): boolean {
  return GROUP_SOURCES.has(order.orderSource) || order.groupChatId !== ''
}

/** The order has ended and its group was dissolved. */
export function orderEnded(order: Pick<ServiceOrder, 'status'>): boolean {
  return ENDED_STATUSES.has(order.status)
}

const SLOT_STATUS_TEXT: Record<string, string> = { OPEN: '待分享', INVITED: '待对方接受', ACCEPTED: '已接受' }

export function splitSlotStatusText(status: string): string {
  return SLOT_STATUS_TEXT[status] ?? status
}

/** A percent as "40%" when whole, else with two decimals. */
export function percentText(value: number): string {
  return Number.isInteger(value) ? `${value}%` : `${decimalText(value, 2)}%`
}

export function viewerSplitPercent(plan: SplitPlan | null): string {
  const slot = plan?.slots.find((item) => plan.viewerSlotNo !== null && item.slotNo === plan.viewerSlotNo)
  return slot ? percentText(slot.percent) : '约定比例'
}

const SOURCE_TEXT: Record<string, string> = {
  HOME_DISPATCH: '首页派单',
  HOME_SELF: '首页自助下单',
  HOME_CUSTOM: '首页自定义需求',
  CS_ENTRY: '客服录单',
  EXTERNAL_CHANNEL: '外部渠道',
  PROFILE_PACKAGE: '大神主页下单',
  PRIVATE_CHAT_PACKAGE: '私聊套餐',
  CUSTOM_ORDER: '自定义单',
}

export function orderSourceText(source: string): string {
  return SOURCE_TEXT[source] ?? source
}

/** Viewers who see an order from the provider side: providers, split members and the hall's viewer. */
export function isProviderSideViewer(order: Pick<ServiceOrder, 'viewerRole' | 'status'>): boolean {
  return order.viewerRole === 'PROVIDER' || order.viewerRole === 'MEMBER' || (order.viewerRole === '' && order.status === 'HALL_OPEN')
}

// ---- The order views' label set ----

export type OrderTone = 'waiting' | 'danger' | 'attention' | 'active' | 'review' | 'success' | 'closed'

const STATUS_TEXT: Record<string, [buyer: string, provider: string]> = {
  PENDING_PAYMENT: ['待支付', '待支付'],
  PENDING_DISPATCH: ['待客服安排', '待客服安排'],
  HALL_OPEN: ['匹配大神中', '可抢单'],
  WAITING_ACCEPT: ['待大神接单', '待接单'],
  ACCEPTED: ['已接单', '待开始'],
  IN_SERVICE: ['服务中', '服务中'],
  SUBMITTED: ['待确认', '待老板确认'],
  REVIEW: ['待评价', '待评价'],
  COMPLETED: ['已完成', '已完成'],
  DISPUTE: ['纠纷中', '纠纷中'],
  CANCELLED: ['已取消', '已取消'],
  REFUNDED: ['已退款', '已退款'],
}

const STATUS_TONE: Record<string, [buyer: OrderTone, provider: OrderTone]> = {
  PENDING_PAYMENT: ['waiting', 'danger'],
  PENDING_DISPATCH: ['waiting', 'danger'],
  HALL_OPEN: ['waiting', 'attention'],
  WAITING_ACCEPT: ['waiting', 'danger'],
  ACCEPTED: ['active', 'attention'],
  IN_SERVICE: ['active', 'attention'],
  SUBMITTED: ['attention', 'waiting'],
  REVIEW: ['attention', 'review'],
  COMPLETED: ['success', 'success'],
  DISPUTE: ['danger', 'danger'],
}

export function orderStatusText(status: string, providerSide: boolean): string {
  return STATUS_TEXT[status]?.[providerSide ? 1 : 0] ?? '处理中'
}

export function orderStatusTone(status: string, providerSide: boolean): OrderTone {
  return STATUS_TONE[status]?.[providerSide ? 1 : 0] ?? 'closed'
}

// ---- The workbench chip's label set ----

const STAFF_STATUS: Record<string, [string, string]> = {
  PENDING_PAYMENT: ['待支付', 'attention'],
  PENDING_DISPATCH: ['待我处理', 'attention'],
  HALL_OPEN: ['大厅待抢', 'waiting'],
  WAITING_ACCEPT: ['待大神接单', 'waiting'],
  ACCEPTED: ['已接单', 'active'],
  IN_SERVICE: ['服务中', 'active'],
  SUBMITTED: ['待确认', 'active'],
  REVIEW: ['待评价', 'success'],
  COMPLETED: ['已完成', 'success'],
  CANCELLED: ['已取消', 'closed'],
  REFUNDED: ['已退款', 'closed'],
  DISPUTE: ['纠纷中', 'danger'],
}

export function staffOrderStatusText(status: string): string {
  return STAFF_STATUS[status]?.[0] ?? '处理中'
}

export function staffOrderStatusTone(status: string): string {
  return STAFF_STATUS[status]?.[1] ?? 'unknown'
}

// ---- List tabs ----

export type OrderListTab = 'todo' | 'ongoing' | 'review' | 'done' | 'after' | 'closed' | 'confirm'

export interface OrderTabDef {
  key: OrderListTab
  label: string
  statuses: readonly string[]
}

export const BUYER_TABS: readonly OrderTabDef[] = [
  { key: 'todo', label: '待支付', statuses: ['PENDING_PAYMENT'] },
  { key: 'ongoing', label: '进行中', statuses: [] },
  { key: 'review', label: '待评价', statuses: ['REVIEW'] },
  { key: 'done', label: '已完成', statuses: ['COMPLETED'] },
  { key: 'after', label: '纠纷', statuses: ['DISPUTE'] },
  { key: 'closed', label: '已关闭', statuses: ['CANCELLED', 'REFUNDED'] },
]

export const PROVIDER_TABS: readonly OrderTabDef[] = [
  { key: 'todo', label: '待接', statuses: ['PENDING_PAYMENT', 'WAITING_ACCEPT'] },
  { key: 'ongoing', label: '进行中', statuses: [] },
  { key: 'confirm', label: '待确认', statuses: ['SUBMITTED'] },
  { key: 'done', label: '已完成', statuses: ['REVIEW', 'COMPLETED'] },
  { key: 'after', label: '纠纷', statuses: ['DISPUTE'] },
  { key: 'closed', label: '已关闭', statuses: ['CANCELLED', 'REFUNDED'] },
]

/** Provider lists never show orders still waiting for staff or in the hall. */
const PROVIDER_HIDDEN = ['PENDING_DISPATCH', 'HALL_OPEN']

export function orderTabs(providerSide: boolean): readonly OrderTabDef[] {
  return providerSide ? PROVIDER_TABS : BUYER_TABS
}

/** The tab a status is listed under; null for the statuses a provider list never shows. */
export function orderTabOf(status: string, providerSide: boolean): OrderListTab | null {
  const hit = orderTabs(providerSide).find((tab) => tab.statuses.includes(status))
  if (hit) return hit.key
  if (providerSide && PROVIDER_HIDDEN.includes(status)) return null
  return 'ongoing'
}

export interface OrderListQuery {
  statuses: string[]
  excludeStatuses: string[]
}

/** Ongoing is asked for by exclusion, so a status the client does not know still lands in it. */
export function orderListQuery(tab: OrderListTab, providerSide: boolean): OrderListQuery {
  const tabs = orderTabs(providerSide)
  if (tab !== 'ongoing') return { statuses: [...(tabs.find((item) => item.key === tab)?.statuses ?? [])], excludeStatuses: [] }
  const excluded = tabs.flatMap((item) => item.statuses)
  return { statuses: [], excludeStatuses: providerSide ? [...excluded, ...PROVIDER_HIDDEN] : excluded }
}

export type TabCounts = Partial<Record<OrderListTab, number>>

export function groupStatusCounts(counts: Record<string, number>, providerSide: boolean): TabCounts {
  const out: TabCounts = {}
  for (const tab of orderTabs(providerSide)) out[tab.key] = 0
  for (const [status, count] of Object.entries(counts)) {
    const tab = orderTabOf(status, providerSide)
    if (tab && Number.isFinite(count)) out[tab] = (out[tab] ?? 0) + count
  }
  return out
}

export interface OrderSummaryTiles {
  headline: number
  todo: number
  review: number
  ongoing: number
  submitted: number
}

export function orderSummaryTiles(counts: Record<string, number>, providerSide: boolean): OrderSummaryTiles {
  const tabs = groupStatusCounts(counts, providerSide)
  const todo = tabs.todo ?? 0
  const ongoing = tabs.ongoing ?? 0
  return {
    headline: providerSide ? todo + ongoing : ongoing,
    todo,
    ongoing,
    review: tabs.review ?? 0,
    submitted: counts.SUBMITTED ?? 0,
  }
}

const EMPTY_TEXTS: Record<string, [string, string]> = {
  'provider:todo': ['还没有待接的单', '老板付款后订单会出现在这里，接单前先看清需求'],
  'provider:ongoing': ['这一栏还没有单', '接单后记得传开始和完成截图再结单'],
  'provider:confirm': ['没有等待确认的单', '提交完成凭证后会进入这里，等老板核对'],
  'provider:done': ['还没有完成的单', '完成的订单会留在这里，方便对账'],
  'provider:after': ['没有纠纷中的单', '老板或你发起纠纷后会出现在这里'],
  'provider:closed': ['没有已关闭的单', '被取消或退款的订单会留在这里'],
  'buyer:todo': ['没有待支付的单', '下单后未付款的订单会出现在这里'],
  'buyer:ongoing': ['这一栏还没有单', '下单后可以在这里跟进服务进度'],
  'buyer:review': ['没有待评价的单', '确认完成后记得评价一下大神'],
  'buyer:done': ['还没有完成的单', '完成的订单会留在这里'],
  'buyer:after': ['没有纠纷中的单', '发起纠纷后可以在这里查看处理进度'],
  'buyer:closed': ['没有已关闭的单', '取消或退款的订单会留在这里'],
}

export function orderTabEmptyText(tab: string, providerSide: boolean): { title: string; hint: string } {
  const [title, hint] = EMPTY_TEXTS[`${providerSide ? 'provider' : 'buyer'}:${tab}`] ?? ['这一栏还没有单', '换个分类看看']
  return { title, hint }
}

// ---- Next action ----

export interface OrderActionItem {
  action: OrderAction
  label: string
  danger?: true
}

export interface OrderNextAction {
  hint: string
  primary: OrderActionItem | null
  secondary: OrderActionItem[]
}

const cancelItem: OrderActionItem = { action: 'CANCEL', label: '取消订单', danger: true }
const interveneItem: OrderActionItem = { action: 'DISPUTE', label: '申请介入' }
const afterSaleItem: OrderActionItem = { action: 'DISPUTE', label: '申请售后' }
const cancelDisputeItem: OrderActionItem = { action: 'CANCEL_DISPUTE', label: '撤回纠纷', danger: true }

function uploadItem(kind: string): OrderActionItem {
  return { action: 'PROOF', label: `上传${proofKindLabel(kind)}` }
}

function next(hint: string, primary: OrderActionItem | null = null, secondary: OrderActionItem[] = []): OrderNextAction {
  return { hint, primary, secondary }
}

const yuanText = (cents: number) => formatCents(cents)

export function disputeHint(order: Pick<ServiceOrder, 'dispute'>): string {
  const dispute = order.dispute
  switch (dispute?.status) {
    case 'OPEN':
      return '纠纷已提交，等待平台处理'
    case 'PROCESSING':
      return '平台正在处理本次纠纷'
    case 'RESOLVED':
      return dispute.decisionReason || '纠纷已裁定'
    case 'REJECTED':
      return '纠纷已驳回，订单已恢复'
    case 'CANCELLED':
      return '纠纷已撤回，订单已恢复'
    default:
      return '纠纷处理中，客服会联系你'
  }
}

/** What a buyer and a provider both see once an order has left its service: a dispute, a cancellation, a refund. */
function endedAction(order: ServiceOrder): OrderNextAction {
  switch (order.status) {
    case 'DISPUTE':
      return next(disputeHint(order), null, order.dispute?.canCancel ? [cancelDisputeItem] : [])
    case 'CANCELLED':
      return next(cancelledHint(order))
    case 'REFUNDED':
      return next('订单已退款')
    default:
      return next('订单状态更新中')
  }
}

export function afterSaleOpen(order: Pick<ServiceOrder, 'afterSaleDeadline'>, now: number): boolean {
  return order.afterSaleDeadline !== null && now < order.afterSaleDeadline.getTime()
}

/**
 * The closing hint of a cancelled order. Money goes back only when it was paid: an order cancelled
 * before payment has nothing to refund.
 */
export function cancelledHint(order: Pick<ServiceOrder, 'payTime'>): string {
  return order.payTime ? '订单已取消，款项已原路退回' : '订单已取消'
}

function buyerNextAction(order: ServiceOrder, now: number): OrderNextAction {
  switch (order.status) {
    case 'PENDING_PAYMENT':
      return next(order.payDeadline ? `请在 ${shortTime(order.payDeadline)} 前完成支付，超时订单将自动关闭` : '付款后订单才会派给大神', { action: 'PAY', label: '去支付' }, [cancelItem])
    case 'PENDING_DISPATCH':
      return next('客服正在为你匹配大神，请耐心等待', null, [cancelItem])
    case 'HALL_OPEN':
      return next(order.hallDeadline ? `${shortTime(order.hallDeadline)} 前可抢，超时可能取消` : '正在等待大神接单', null, [cancelItem])
    case 'WAITING_ACCEPT':
      return next('等待大神接单，超时未接会自动退款', null, [cancelItem])
    case 'ACCEPTED':
      return next('大神已接单，等待开始服务', null, [interveneItem])
    case 'IN_SERVICE':
      return next(order.progress > 0 ? `大神正在服务，进度 ${Math.min(100, order.progress)}%` : '订单进行中', null, [interveneItem])
    case 'SUBMITTED':
      return next(order.frozen ? '订单客服核查中，自动确认已暂停；核对无误可手动确认' : '大神已提交完成凭证，请核对后确认', { action: 'CONFIRM', label: '确认完成' }, [interveneItem])
    case 'REVIEW':
      return next('订单已结算，评价一下本次服务', { action: 'REVIEW', label: '评价大神' }, afterSaleOpen(order, now) ? [afterSaleItem] : [])
    case 'COMPLETED': {
      const base = order.reviewed && order.rating !== null ? `已完成，你的评分 ${order.rating} 星` : '订单已完成'
      if (!afterSaleOpen(order, now)) return next(base)
      return next(`${base}，${shortTime(order.afterSaleDeadline)} 前可申请售后`, null, [afterSaleItem])
    }
    default:
      return endedAction(order)
  }
}

function memberName(member: OrderPerson | null): string {
  return member?.nickname || '分份成员'
}

/** What keeps an owner of a split from starting or submitting, or null. */
export function splitBlocker(order: ServiceOrder): string | null {
  const plan = order.split
  if (!plan || plan.viewerRole !== 'OWNER' || plan.slots.length === 0) return null
  const unaccepted = plan.slots.filter((slot) => slot.status !== 'ACCEPTED').length
  if (order.status === 'ACCEPTED') return unaccepted > 0 ? `拆分的订单还有 ${unaccepted} 份没被接受，全部接受后才能开始` : null
  if (order.status !== 'IN_SERVICE') return null
  if (unaccepted > 0) return `还有 ${unaccepted} 份没人接受，收回或等对方接受后才能结单`
  const lagging: SplitSlot | undefined = plan.slots.find((slot) => slot.status === 'ACCEPTED' && (!slot.startProof || !slot.finishProof))
  if (!lagging) return null
  const name = memberName(lagging.member)
  if (lagging.stalledReclaimable) return `「${name}」超时没传开始截图，可在下方拆单分成里收回这份后再结单`
  if (lagging.startProof) return `等「${name}」完成服务并上传完单截图后才能结单，长时间没有完成请联系客服`
  return `等「${name}」上传开始和完单截图后才能结单（超过 ${plan.proofTimeoutHours} 小时仍未传开始截图可收回）`
}

function providerRules(order: ServiceOrder): OrderNextAction {
  switch (order.status) {
    case 'PENDING_PAYMENT':
      return next(order.payDeadline ? `等待老板付款，${shortTime(order.payDeadline)} 前未付款订单将自动关闭` : '老板还没付款，支付后会自动通知你')
    case 'HALL_OPEN':
      return next(order.hallDeadline ? `${shortTime(order.hallDeadline)} 前可抢，超时可能取消` : '先到先得，抢到即归你', { action: 'GRAB', label: '抢单' })
    case 'PENDING_DISPATCH':
      return next('客服正在安排大神，暂无需操作')
    case 'WAITING_ACCEPT':
      return next('老板已付款，等待你接单', { action: 'ACCEPT', label: '接单' }, [{ action: 'REJECT', label: '拒绝接单', danger: true }])
    case 'ACCEPTED': {
      const blocker = splitBlocker(order)
      const started = hasOwnStart(order)
      const hint = blocker ?? (started ? `已接单，开始服务后上传${proofKindLabel(finishProofKind(order))}` : `已接单，记得上传${proofKindLabel(startProofKind(order))}`)
      const secondary = started ? [interveneItem] : [uploadItem(startProofKind(order)), interveneItem]
      return next(hint, blocker ? null : { action: 'START', label: '开始服务' }, secondary)
    }
    case 'IN_SERVICE': {
      const missing = missingProofKind(order)
      if (missing) return next(`${proofKindLabel(missing)}还没传`, uploadItem(missing), [interveneItem])
      const blocker = splitBlocker(order)
      if (blocker) return next(blocker, null, [interveneItem])
      return next('开始和完成凭证已齐，提交给老板确认', { action: 'SUBMIT', label: '申请结单' }, [interveneItem])
    }
    case 'SUBMITTED': {
      const hint = order.frozen
        ? '订单客服核查中，自动确认已暂停'
        : order.autoConfirmTime
          ? `待老板核对，${shortTime(order.autoConfirmTime)} 前未处理将自动确认`
          : '待老板核对，超时将自动确认并结算'
      return next(hint, null, [interveneItem])
    }
    case 'REVIEW':
      return next('款项已结算，等老板评价')
    case 'COMPLETED':
      if (order.settled && order.settledCents > 0) return next(`订单已完成，已结算 ¥${yuanText(order.settledCents)}`)
      return next(order.giftName ? `订单已完成，收到 ${order.giftName}` : '订单已完成')
    default:
      return endedAction(order)
  }
}

function memberRules(order: ServiceOrder): OrderNextAction {
  const plan = order.split
  const slotStatus = plan?.viewerSlotStatus ?? ''
  const running = order.status === 'ACCEPTED' || order.status === 'IN_SERVICE'
  if (slotStatus === 'INVITED') {
    if (!running) return next('订单已提交完成或已结束，这份邀请已失效')
    return next(`接受后需上传自己的开始和完单截图，收入按 ${viewerSplitPercent(plan)} 分成`, { action: 'SPLIT_ACCEPT', label: '接受分份' }, [
      { action: 'SPLIT_REJECT', label: '拒绝', danger: true },
    ])
  }
  switch (order.status) {
    case 'ACCEPTED': {
      const started = hasOwnStart(order)
      const start = startProofKind(order)
      return next(started ? '已就绪，等主接单人开始服务' : `你的${proofKindLabel(start)}还没传`, started ? null : uploadItem(start), [
        { action: 'SPLIT_REJECT', label: '退出分份', danger: true },
      ])
    }
    case 'IN_SERVICE': {
      const missing = missingProofKind(order)
      return missing ? next(`你的${proofKindLabel(missing)}还没传`, uploadItem(missing)) : next('你的开始和完成截图已齐，等主接单人提交结单')
    }
    case 'REVIEW':
    case 'COMPLETED':
      return next(order.settled && order.settledCents > 0 ? `订单已完成，你分到 ¥${yuanText(order.settledCents)}` : '订单已完成')
    default:
      return next(orderStatusText(order.status, true))
  }
}

/** The rules the hall and a hall viewer use: members keep theirs, everyone else is a provider. */
export function providerNextAction(order: ServiceOrder): OrderNextAction {
  return order.viewerRole === 'MEMBER' ? memberRules(order) : providerRules(order)
}

/** The hint and buttons for one order and its viewer. */
export function orderNextAction(order: ServiceOrder, now: number = Date.now()): OrderNextAction {
  if (order.viewerRole === 'MEMBER') return memberRules(order)
  if (order.viewerRole === 'PROVIDER') return providerRules(order)
  if (order.viewerRole === '' && order.status === 'HALL_OPEN') return providerNextAction(order)
  return buyerNextAction(order, now)
}
