// The service order as the client holds it: one reader turns every order the server sends (lists,
// detail, action answers, the hall) into a `ServiceOrder`, so no view ever reads raw JSON.
import { asObject, bool, decimal, fieldsOf, id, int, nullableInt, objects, serverTime, strings, text, upper } from '@/core/envelope'
import { readCentsField } from '@/core/money'

export type ServiceOrderStatus =
  | 'PENDING_PAYMENT'
  | 'PENDING_DISPATCH'
  | 'HALL_OPEN'
  | 'WAITING_ACCEPT'
  | 'ACCEPTED'
  | 'IN_SERVICE'
  | 'SUBMITTED'
  | 'REVIEW'
  | 'COMPLETED'
  | 'DISPUTE'
  | 'CANCELLED'
  | 'REFUNDED'

export const SERVICE_ORDER_STATUSES: readonly ServiceOrderStatus[] = [
  'PENDING_PAYMENT',
  'PENDING_DISPATCH',
  'HALL_OPEN',
  'WAITING_ACCEPT',
  'ACCEPTED',
  'IN_SERVICE',
  'SUBMITTED',
  'REVIEW',
  'COMPLETED',
  'DISPUTE',
  'CANCELLED',
  'REFUNDED',
]

export type OrderViewerRole = 'BUYER' | 'PROVIDER' | 'MEMBER' | 'ORDER_SERVICE' | ''
export type OrderSource =
  | 'HOME_DISPATCH'
  | 'HOME_SELF'
  | 'HOME_CUSTOM'
  | 'CS_ENTRY'
  | 'EXTERNAL_CHANNEL'
  | 'PROFILE_PACKAGE'
  | 'PRIVATE_CHAT_PACKAGE'
  | 'CUSTOM_ORDER'
export type ServiceType = 'COACHING' | 'COMPANION'
export type ProofKind = 'LOGIN' | 'FINISH' | 'START' | 'END'
export type OrderAction =
  | 'PAY'
  | 'CANCEL'
  | 'CONFIRM'
  | 'REVIEW'
  | 'DISPUTE'
  | 'CANCEL_DISPUTE'
  | 'GRAB'
  | 'ACCEPT'
  | 'REJECT'
  | 'START'
  | 'PROOF'
  | 'SUBMIT'
  | 'SPLIT_ACCEPT'
  | 'SPLIT_REJECT'

export interface OrderProof {
  kind: string
  url: string
  caption: string
  uploadedAt: Date | null
  uploaderUserId: string
  mine: boolean
}

export interface OrderEvent {
  title: string
  description: string
  time: Date | null
}

export interface OrderDispute {
  id: string
  version: number
  canCancel: boolean
  disputeNo: string
  status: string
  reason: string
  description: string
  evidenceUrls: string[]
  decisionReason: string
  closeReason: string
  buyerRefundCents: number
  depositPenaltyCents: number
  decision: string
  providerSettlementCents: number
  createTime: Date | null
}

export interface OrderPerson {
  userId: string | null
  publicUserId: string
  nickname: string
  avatar: string
}

export interface SplitSlot {
  id: string
  slotNo: number
  status: string
  percent: number
  member: OrderPerson | null
  /** This share's expected income in cents; null before the server has priced it. */
  amountCents: number | null
  startProof: boolean
  finishProof: boolean
  stalledReclaimable: boolean
  stalledReclaimableAt: Date | null
  adjustable: boolean
}

export interface SplitPlan {
  orderId: string
  orderNo: string
  parts: number
  ownerPercent: number
  owner: OrderPerson | null
  slots: SplitSlot[]
  viewerRole: string
  editable: boolean
  inService: boolean
  allAccepted: boolean
  canCreate: boolean
  maxParts: number
  viewerProofDone: boolean
  viewerSlotNo: number | null
  viewerSlotStatus: string
  proofTimeoutHours: number
}

export interface ServiceOrder {
  id: string
  orderNo: string
  buyerUserId: string
  status: string
  viewerRole: string
  orderSource: string
  gameId: string
  gameName: string
  serviceType: string
  zoneId: string
  zoneName: string
  orderKind: string
  packageName: string
  serviceSpec: string
  /** What the buyer pays in cents; null when the server sent something that is no amount. */
  totalCents: number | null
  providerIncomeCents: number
  progress: number
  providerUserId: string
  masterName: string
  masterAvatar: string
  customerName: string
  customerAvatar: string
  csStaffName: string
  csStaffAvatar: string
  counterpartImUserId: string
  groupNo: string
  groupChatId: string
  region: string
  roleName: string
  currentRank: string
  targetRank: string
  preference: string
  buyerNote: string
  durationText: string
  scheduleText: string
  reviewed: boolean
  rating: number | null
  reviewText: string
  giftName: string
  giftCents: number
  eta: string
  aftersaleReason: string
  warrantyUntil: Date | null
  settled: boolean
  settledCents: number
  settledAt: Date | null
  afterSaleDeadline: Date | null
  frozen: boolean
  frozenReason: string
  externalOrderNo: string
  proofs: OrderProof[]
  events: OrderEvent[]
  dispute: OrderDispute | null
  split: SplitPlan | null
  splitPartners: OrderPerson[]
  createTime: Date | null
  payTime: Date | null
  acceptTime: Date | null
  serviceStartTime: Date | null
  submitTime: Date | null
  completeTime: Date | null
  autoConfirmTime: Date | null
  payDeadline: Date | null
  hallDeadline: Date | null
  version: number
}

type Plain = Record<string, unknown>

/** True only for the JSON value true. */
function strict(value: unknown): boolean {
  return value === true
}

/** Cents of a yuan field: absent reads 0, unreadable reads 0 here (the order total keeps its null). */
function cents(value: unknown): number {
  return readCentsField(value) ?? 0
}

export function normalizePerson(raw: unknown): OrderPerson | null {
  const data = asObject(raw)
  if (!data) return null
  return { userId: text(data.userId) || null, ...fieldsOf(data, text, 'publicUserId', 'nickname', 'avatar') }
}

function normalizeProof(data: Plain): OrderProof {
  return {
    ...fieldsOf(data, text, 'url', 'caption', 'uploaderUserId'),
    kind: upper(data.kind),
    uploadedAt: serverTime(data.uploadedAt),
    mine: data.mine !== false,
  }
}

function normalizeDispute(raw: unknown): OrderDispute | null {
  const data = asObject(raw)
  if (!data) return null
  return {
    ...fieldsOf(data, text, 'id', 'disputeNo', 'reason', 'description', 'decisionReason', 'closeReason'),
    ...fieldsOf(data, upper, 'status', 'decision'),
    version: int(data.version),
    canCancel: strict(data.canCancel),
    evidenceUrls: strings(data.evidenceUrls),
    buyerRefundCents: cents(data.buyerRefundAmount),
    depositPenaltyCents: cents(data.depositPenaltyAmount),
    providerSettlementCents: cents(data.providerSettlementAmount),
    createTime: serverTime(data.createTime),
  }
}

function normalizeSlot(data: Plain): SplitSlot {
  return {
    id: text(data.id),
    slotNo: int(data.slotNo),
    status: upper(data.status),
    percent: decimal(data.percent),
    member: normalizePerson(data.member),
    amountCents: data.amount === null || data.amount === undefined ? null : cents(data.amount),
    ...fieldsOf(data, bool, 'startProof', 'finishProof'),
    stalledReclaimable: strict(data.stalledReclaimable),
    stalledReclaimableAt: serverTime(data.stalledReclaimableAt),
    adjustable: data.adjustable !== false,
  }
}

export function normalizeSplitPlan(raw: unknown): SplitPlan | null {
  const data = asObject(raw)
  if (!data) return null
  const hours = int(data.proofTimeoutHours)
  return {
    ...fieldsOf(data, text, 'orderId', 'orderNo'),
    ...fieldsOf(data, int, 'parts', 'maxParts'),
    ...fieldsOf(data, upper, 'viewerRole', 'viewerSlotStatus'),
    ...fieldsOf(data, strict, 'editable', 'inService', 'canCreate', 'viewerProofDone'),
    ownerPercent: decimal(data.ownerPercent),
    owner: normalizePerson(data.owner),
    slots: objects(data.slots, normalizeSlot),
    allAccepted: bool(data.allAccepted),
    viewerSlotNo: nullableInt(data.viewerSlotNo),
    proofTimeoutHours: hours > 0 ? hours : 1,
  }
}

/**
 * One server order as a `ServiceOrder`. An order without an id fails with "订单主键 格式异常"; every
 * other field falls back to its empty value, so a partial answer still shows.
 */
export function normalizeServiceOrder(raw: unknown): ServiceOrder {
  const data = asObject(raw) ?? {}
  const rating = nullableInt(data.rating)
  const totalCents = readCentsField(data.totalAmount)
  const incomeCents = cents(data.providerIncomeAmount)
  const settledCents = cents(data.settledAmount)
  return {
    id: id(data.id, '订单主键'),
    ...fieldsOf(data, text, 'orderNo', 'buyerUserId', 'gameId', 'gameName', 'zoneId', 'zoneName', 'packageName', 'serviceSpec', 'providerUserId', 'counterpartImUserId', 'groupNo', 'groupChatId'),
    ...fieldsOf(data, text, 'masterName', 'masterAvatar', 'customerName', 'customerAvatar', 'csStaffName', 'csStaffAvatar'),
    ...fieldsOf(data, text, 'region', 'roleName', 'currentRank', 'targetRank', 'preference', 'buyerNote', 'durationText', 'scheduleText'),
    ...fieldsOf(data, text, 'reviewText', 'giftName', 'eta', 'aftersaleReason', 'frozenReason', 'externalOrderNo'),
    ...fieldsOf(data, upper, 'status', 'viewerRole', 'orderSource', 'serviceType', 'orderKind'),
    ...fieldsOf(data, bool, 'reviewed', 'settled'),
    ...fieldsOf(data, serverTime, 'warrantyUntil', 'settledAt', 'afterSaleDeadline', 'createTime', 'payTime', 'acceptTime', 'serviceStartTime', 'submitTime', 'completeTime'),
    ...fieldsOf(data, serverTime, 'autoConfirmTime', 'payDeadline', 'hallDeadline'),
    totalCents,
    providerIncomeCents: incomeCents,
    progress: int(data.progress),
    rating: rating !== null && rating > 0 ? rating : null,
    giftCents: cents(data.giftAmount),
    settledCents,
    // Only the text "1" counts: the server's flag is 0/1, and a JSON true is not its form.
    frozen: (typeof data.frozen === 'string' || typeof data.frozen === 'number') && String(data.frozen) === '1',
    proofs: objects(data.proofs, normalizeProof),
    events: objects(data.events, (event) => ({ title: text(event.title), description: text(event.description), time: serverTime(event.time) })),
    dispute: normalizeDispute(data.dispute),
    split: normalizeSplitPlan(data.split),
    splitPartners: Array.isArray(data.splitPartners) ? data.splitPartners.map(normalizePerson).filter((p): p is OrderPerson => p !== null) : [],
    version: int(data.version),
  }
}
