// The order-service workbench's calls: the staff member's own record and reception settings, the orders
// assigned to them and what they may do with them, and the choices of the order entry. Every failure is a
// StaffWorkbenchError with the server's message or the operation's fallback text; query and body fields
// that are null or empty text are left out. Amounts are read into whole cents without passing through a
// binary fraction: a present amount that reads as no amount is null, which views show as "—".
import { callApi } from '@/core/apiCall'
import { ApiPath } from '@/core/apiPath'
import {
  ApiError,
  asObject,
  bool,
  decodeData,
  decodePage,
  fieldsOf,
  id,
  int,
  nullableInt,
  nullableText,
  objects,
  strings,
  text,
  type ApiPage,
  upper,
} from '@/core/envelope'
import { http } from '@/core/http'
import { yuanToCents } from '@/core/money'
import { compactFields, dataObject, getCompact, noData } from './staffCalls'
import { readStaffAutoReplies, type StaffAutoReplies } from './workbench/autoMessage'

type Plain = Record<string, unknown>

export type StaffWorkStatus = 'AVAILABLE' | 'BUSY' | 'OFFLINE'

export interface StaffScope {
  gameId: string | null
  gameName: string
  serviceType: string
}

export interface StaffOrderProfile extends StaffAutoReplies {
  staffId: string
  staffNo: string
  nickname: string
  avatar: string
  workStatus: string
  version: number
  activeTaskCount: number
  maxActiveTasks: number
  weight: number | null
  scopes: StaffScope[]
  orderWelcomeMode: string
  orderWelcomeMessage: string | null
}

export interface StaffOrderSummary {
  pendingDispatchCount: number
  hallOpenCount: number
  inProgressCount: number
  submittedCount: number
  disputeCount: number
  averageFirstHandlingSeconds30d: number | null
  firstHandlingSampleCount30d: number
  dispatchTimeoutCount30d: number
}

export interface StaffDispute {
  id: string
  disputeNo: string
  status: string
  applicantRole: string
  reason: string
  description: string
  evidenceUrls: string[]
  decision: string
  /** Cents; null when the server's amount does not read. */
  buyerRefundCents: number | null
  providerSettlementCents: number | null
  decisionReason: string
  closeReason: string
  createTime: string
  reviewedTime: string
  closedTime: string
}

export interface StaffSplitMember {
  slotNo: number
  owner: boolean
  status: string
  nickname: string
  avatar: string
  percent: number
  /** Cents; null when no amount is known yet. */
  amountCents: number | null
  startProof: boolean
  finishProof: boolean
}

export interface StaffOrder {
  id: string
  orderNo: string
  status: string
  orderSource: string
  gameName: string
  serviceType: string
  packageName: string
  serviceSpec: string
  /** Cents; null when the server's amount does not read. */
  totalCents: number | null
  buyerUserId: string | null
  buyerNickname: string
  buyerAvatar: string
  providerUserId: string | null
  masterName: string
  masterAvatar: string
  gameId: string
  zoneName: string
  region: string
  roleName: string
  currentRank: string
  targetRank: string
  preference: string
  durationText: string
  scheduleText: string
  buyerNote: string
  createTime: string
  payTime: string
  csDispatchDeadline: string
  hallPublishTime: string
  hallDeadline: string
  grabTime: string
  grabSource: string
  groupNo: string
  accepted: boolean
  externalOrderNo: string
  frozen: boolean
  frozenReason: string
  frozenTime: string
  groupChatId: string
  cancellable: boolean
  externalRefundPending: boolean
  proofs: { kind: string; url: string; caption: string; uploadedAt: string }[]
  dispute: StaffDispute | null
  events: { title: string; description: string; time: string }[]
  split: { allAccepted: boolean; members: StaffSplitMember[] } | null
  version: number
}

export interface OrderGroupTarget {
  conversationId: string
  peerId: string
  name: string
}

export interface StaffEntryPackage {
  id: string
  packageName: string
  priceCents: number | null
  durationMinutes: number
  serviceSpec: string
  groupId: string
  groupName: string
  zoneIds: string[]
}

export interface StaffEntryOptions {
  games: { gameId: string; gameName: string }[]
  serviceTypes: string[]
  packages: StaffEntryPackage[]
  /** The custom amount's range in cents; null when the server names no bound. */
  customMinCents: number | null
  customMaxCents: number | null
}

export interface BuyerLookup {
  userId: string
  account: string
  nickname: string
  avatar: string
}

export interface ExternalOrderCheck {
  used: boolean
  message: string
}

function absent(value: unknown): boolean {
  return value === null || value === undefined || (typeof value === 'string' && value.trim() === '')
}

/** An amount the record always has: absent reads 0 cents, present but unreadable null. */
function cents(value: unknown): number | null {
  return absent(value) ? 0 : yuanToCents(value)
}

/** An amount that may be missing: absent and unreadable both read null. */
function optionalCents(value: unknown): number | null {
  return absent(value) ? null : yuanToCents(value)
}

/** A percentage as the server writes it ("33", "33.5", 20): a finite number, else 0. */
function percent(value: unknown): number {
  const parsed = typeof value === 'number' ? value : Number.parseFloat(text(value))
  return Number.isFinite(parsed) ? parsed : 0
}

export function readStaffOrderProfile(o: Plain): StaffOrderProfile {
  return {
    staffId: id(o.staffId, '客服主键'),
    ...fieldsOf(o, text, 'staffNo', 'nickname', 'avatar'),
    ...fieldsOf(o, int, 'version', 'activeTaskCount', 'maxActiveTasks'),
    workStatus: upper(o.workStatus),
    weight: nullableInt(o.weight),
    scopes: objects(o.scopes, (scope) => ({ gameId: nullableText(scope.gameId), gameName: text(scope.gameName), serviceType: upper(scope.serviceType) })),
    orderWelcomeMode: upper(o.orderWelcomeMode) || 'PLATFORM',
    orderWelcomeMessage: nullableText(o.orderWelcomeMessage),
    ...readStaffAutoReplies(o),
  }
}

export function readStaffOrderSummary(o: Plain): StaffOrderSummary {
  return {
    ...fieldsOf(o, int, 'pendingDispatchCount', 'hallOpenCount', 'inProgressCount', 'submittedCount', 'disputeCount', 'firstHandlingSampleCount30d', 'dispatchTimeoutCount30d'),
    averageFirstHandlingSeconds30d: nullableInt(o.averageFirstHandlingSeconds30d),
  }
}

function readDispute(raw: unknown): StaffDispute | null {
  const o = asObject(raw)
  if (!o) return null
  return {
    ...fieldsOf(o, text, 'id', 'disputeNo', 'reason', 'description', 'decisionReason', 'closeReason', 'createTime', 'reviewedTime', 'closedTime'),
    ...fieldsOf(o, upper, 'status', 'applicantRole', 'decision'),
    evidenceUrls: strings(o.evidenceUrls),
    buyerRefundCents: cents(o.buyerRefundAmount),
    providerSettlementCents: cents(o.providerSettlementAmount),
  }
}

function readSplit(raw: unknown): StaffOrder['split'] {
  const o = asObject(raw)
  if (!o) return null
  return {
    allAccepted: bool(o.allAccepted),
    members: objects(o.members, (member) => {
      const user = asObject(member.user) ?? {}
      return {
        ...fieldsOf(member, bool, 'owner', 'startProof', 'finishProof'),
        ...fieldsOf(user, text, 'nickname', 'avatar'),
        slotNo: int(member.slotNo),
        status: upper(member.status),
        percent: percent(member.percent),
        amountCents: optionalCents(member.amount),
      }
    }),
  }
}

export function readStaffOrder(o: Plain): StaffOrder {
  return {
    id: id(o.id, '订单主键'),
    ...fieldsOf(o, text, 'orderNo', 'gameName', 'packageName', 'serviceSpec', 'buyerNickname', 'buyerAvatar', 'masterName', 'masterAvatar', 'gameId', 'zoneName', 'region', 'roleName'),
    ...fieldsOf(o, text, 'currentRank', 'targetRank', 'preference', 'durationText', 'scheduleText', 'buyerNote', 'externalOrderNo', 'frozenReason', 'frozenTime', 'groupChatId', 'groupNo'),
    ...fieldsOf(o, text, 'createTime', 'payTime', 'csDispatchDeadline', 'hallPublishTime', 'hallDeadline', 'grabTime'),
    ...fieldsOf(o, upper, 'status', 'orderSource', 'serviceType', 'grabSource'),
    ...fieldsOf(o, nullableText, 'buyerUserId', 'providerUserId'),
    ...fieldsOf(o, bool, 'accepted', 'cancellable', 'externalRefundPending'),
    totalCents: cents(o.totalAmount),
    frozen: text(o.frozen) === '1',
    proofs: objects(o.proofs, (proof) => ({ kind: upper(proof.kind), url: text(proof.url), caption: text(proof.caption), uploadedAt: text(proof.uploadedAt) })),
    dispute: readDispute(o.dispute),
    events: objects(o.events, (event) => ({ title: text(event.title), description: text(event.description), time: text(event.time) })),
    split: readSplit(o.split),
    version: int(o.version),
  }
}

export function readEntryOptions(o: Plain): StaffEntryOptions {
  return {
    games: objects(o.games, (game) => ({ gameId: id(game.gameId, '游戏主键'), gameName: text(game.gameName) })),
    serviceTypes: strings(o.serviceTypes).map((type) => type.toUpperCase()),
    packages: objects(o.packages, (pkg) => ({
      id: id(pkg.id, '套餐主键'),
      ...fieldsOf(pkg, text, 'packageName', 'serviceSpec', 'groupId', 'groupName'),
      priceCents: cents(pkg.price),
      durationMinutes: int(pkg.durationMinutes),
      zoneIds: strings(pkg.zoneIds),
    })),
    customMinCents: optionalCents(o.customMinAmount),
    customMaxCents: optionalCents(o.customMaxAmount),
  }
}

function orderPath(orderId: string, action = ''): string {
  return `${ApiPath.staffOrderOrders}/${encodeURIComponent(orderId)}${action ? `/${action}` : ''}`
}

function post<T>(fallback: string, path: string, body: Record<string, unknown>, read: (raw: unknown) => T): Promise<T> {
  return callApi(fallback, () => http.post(path, compactFields(body)), read)
}

function put<T>(fallback: string, path: string, body: Record<string, unknown>, read: (raw: unknown) => T): Promise<T> {
  return callApi(fallback, () => http.put(path, compactFields(body)), read)
}

export interface StaffOrderQuery {
  pageNum?: number
  pageSize?: number
  status?: string
  keyword?: string
}

export const staffOrderRepository = {
  me(): Promise<StaffOrderProfile> {
    return getCompact('获取订单客服资料失败', ApiPath.staffOrderMe, undefined, dataObject('获取订单客服资料失败', readStaffOrderProfile))
  },
  summary(): Promise<StaffOrderSummary> {
    return getCompact('获取订单工作概览失败', ApiPath.staffOrderSummary, undefined, dataObject('获取订单工作概览失败', readStaffOrderSummary))
  },
  orders(query: StaffOrderQuery = {}): Promise<ApiPage<StaffOrder>> {
    const fallback = '获取待办订单失败'
    const params = { pageNum: query.pageNum ?? 1, pageSize: query.pageSize ?? 20, status: query.status, keyword: query.keyword }
    return getCompact(fallback, ApiPath.staffOrderOrders, params, (raw) => decodePage(raw, readStaffOrder, fallback))
  },
  order(orderId: string): Promise<StaffOrder> {
    return getCompact('获取订单详情失败', orderPath(orderId), undefined, dataObject('获取订单详情失败', readStaffOrder))
  },
  publish(orderId: string): Promise<void> {
    return post('发布到接单大厅失败', orderPath(orderId, 'publish'), {}, noData('发布到接单大厅失败'))
  },
  imTarget(orderId: string): Promise<OrderGroupTarget> {
    const read = (o: Plain): OrderGroupTarget => ({ conversationId: text(o.conversationId), peerId: id(o.peerId, '订单群'), name: text(o.name) })
    return getCompact('获取订单群失败', orderPath(orderId, 'im-target'), undefined, dataObject('获取订单群失败', read))
  },
  freeze(orderId: string, reason: string): Promise<void> {
    return post('冻结订单失败', orderPath(orderId, 'freeze'), { reason }, noData('冻结订单失败'))
  },
  unfreeze(orderId: string, reason: string): Promise<void> {
    return post('解冻订单失败', orderPath(orderId, 'unfreeze'), { reason }, noData('解冻订单失败'))
  },
  cancel(orderId: string, reason: string): Promise<void> {
    return post('撤销录单失败', orderPath(orderId, 'cancel'), { reason }, noData('撤销录单失败'))
  },
  confirmExternalRefund(orderId: string, remark = ''): Promise<void> {
    return post('确认渠道退款失败', orderPath(orderId, 'external-refund'), { remark: remark.trim() }, noData('确认渠道退款失败'))
  },
  options(query: { gameId?: string | null; serviceType?: string | null } = {}): Promise<StaffEntryOptions> {
    return getCompact('获取录单可选项失败', ApiPath.staffOrderOptions, { gameId: query.gameId, serviceType: query.serviceType }, dataObject('获取录单可选项失败', readEntryOptions))
  },
  buyerByAccount(account: string): Promise<BuyerLookup> {
    const read = (o: Plain): BuyerLookup => ({ userId: id(o.userId, '买家主键'), account: text(o.account), nickname: text(o.nickname), avatar: text(o.avatar) })
    return getCompact('未找到该账号', ApiPath.staffOrderBuyerLookup, { account: account.trim() }, dataObject('未找到该账号', read))
  },
  checkExternalOrder(externalOrderNo: string): Promise<ExternalOrderCheck> {
    const read = (o: Plain): ExternalOrderCheck => ({ used: bool(o.used), message: text(o.message) })
    return getCompact('核对订单号失败', ApiPath.staffOrderExternalCheck, { externalOrderNo: externalOrderNo.trim() }, dataObject('核对订单号失败', read))
  },
  createOrder(request: Record<string, unknown>): Promise<string> {
    const fallback = '录单失败'
    return post(fallback, ApiPath.staffOrderOrders, request, (raw) => {
      const data = decodeData(raw, fallback)
      const orderNo = text(asObject(data)?.orderNo ?? data)
      if (!orderNo) throw new ApiError('录单返回的订单号为空')
      return orderNo
    })
  },
  changeWorkStatus(workStatus: string, version: number): Promise<StaffOrderProfile> {
    return put('更新接待状态失败', ApiPath.staffOrderWorkStatus, { workStatus, version }, dataObject('更新接待状态失败', readStaffOrderProfile))
  },
  changeWelcomeMessage(mode: string, message: string, version: number): Promise<StaffOrderProfile> {
    return put('更新接待欢迎语失败', ApiPath.staffOrderWelcomeMessage, { mode, message, version }, dataObject('更新接待欢迎语失败', readStaffOrderProfile))
  },
  changeOfflineReply(mode: string, message: string, version: number): Promise<StaffOrderProfile> {
    return put('更新离线自动回复失败', ApiPath.staffOrderOfflineReply, { mode, message, version }, dataObject('更新离线自动回复失败', readStaffOrderProfile))
  },
}
