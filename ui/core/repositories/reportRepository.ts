// Reports of other users and the public blackroom, with the texts of moderation results.
import { ApiPath } from '../apiPath'
import { formatDateTime } from '../dateFormat'
import { bool, decodeData, decodeObject, decodePage, int, objects, serverTime, strings, text, type ApiPage } from '../envelope'
import { guardApi } from '../apiCall'
import { http } from '../http'

type Plain = Record<string, unknown>

export type ReportStatus = 'PENDING' | 'APPROVED' | 'REJECTED' | 'CLOSED'

export interface UserReport {
  id: string
  targetUsername: string
  targetNickname: string
  reasonName: string
  reasonDescription: string
  content: string
  evidenceUrls: string[]
  status: string
  resultAction: string
  publicReply: string
  banDurationCode: string
  banExpireTime: Date | null
  handleTime: Date | null
  createTime: Date | null
}

export type ModerationScope = 'ACCOUNT' | 'COMMUNITY'

export interface BlackroomRecord {
  id: string
  maskedUsername: string
  maskedNickname: string
  reasonLabel: string
  reasonDetail: string
  actionType: string
  scope: ModerationScope
  banDurationCode: string
  displayStatus: string
  banStartTime: Date | null
  banExpireTime: Date | null
}

export interface ReportReason {
  code: string
  name: string
  description: string
  evidenceRequired: boolean
  evidenceMinCount: number
  evidenceMaxCount: number
  contentRequired: boolean
  contentMaxLength: number
  submitTip: string
}

export interface ReportTarget {
  userId: string
  publicUserId: string
  username: string
  nickname: string
  avatarUrl: string
  isProvider: boolean
}

export interface ReportContext {
  sceneType: string
  targetPublicUserId?: string
  targetDisplayName?: string
  conversationId?: string
  orderNo?: string
  sourceType?: string
  sourceId?: string
  sourceMomentId?: string
}

export interface BanDetail {
  scope: ModerationScope
  reason: string
  restricted: string[]
  duration: string
  startTime: Date | null
  expireTime: Date | null
  unbanned: boolean
}

function clamp(value: number, min: number, max: number): number {
  return Math.min(max, Math.max(min, value))
}

function scopeOf(value: unknown): ModerationScope {
  return text(value).toUpperCase() === 'COMMUNITY' ? 'COMMUNITY' : 'ACCOUNT'
}

export function readUserReport(o: Plain): UserReport {
  return {
    id: text(o.id),
    targetUsername: text(o.targetUsername),
    targetNickname: text(o.targetNickname),
    reasonName: text(o.reasonName),
    reasonDescription: text(o.reasonDescription),
    content: text(o.content),
    evidenceUrls: strings(o.evidenceUrls),
    status: text(o.status).toUpperCase(),
    resultAction: text(o.resultAction).toUpperCase(),
    publicReply: text(o.publicReply),
    banDurationCode: text(o.banDurationCode),
    banExpireTime: serverTime(o.banExpireTime),
    handleTime: serverTime(o.handleTime),
    createTime: serverTime(o.createTime),
  }
}

export function readBlackroomRecord(o: Plain): BlackroomRecord {
  return {
    id: text(o.id),
    maskedUsername: text(o.maskedUsername),
    maskedNickname: text(o.maskedNickname),
    reasonLabel: text(o.reasonLabel),
    reasonDetail: text(o.reasonDetail),
    actionType: text(o.actionType),
    scope: scopeOf(o.scope),
    banDurationCode: text(o.banDurationCode),
    displayStatus: text(o.displayStatus).toUpperCase(),
    banStartTime: serverTime(o.banStartTime),
    banExpireTime: serverTime(o.banExpireTime),
  }
}

export function readReportReason(o: Plain): ReportReason {
  const maxCount = o.evidenceMaxCount === undefined || o.evidenceMaxCount === null ? 9 : int(o.evidenceMaxCount)
  const maxLength = o.contentMaxLength === undefined || o.contentMaxLength === null ? 1000 : int(o.contentMaxLength)
  return {
    code: text(o.reasonCode),
    name: text(o.reasonName),
    description: text(o.description),
    evidenceRequired: bool(o.evidenceRequired),
    evidenceMinCount: Math.max(0, int(o.evidenceMinCount)),
    evidenceMaxCount: clamp(maxCount, 1, 9),
    contentRequired: bool(o.contentRequired),
    contentMaxLength: clamp(maxLength, 1, 5000),
    submitTip: text(o.userSubmitTip),
  }
}

export function readReportTarget(o: Plain): ReportTarget {
  return {
    userId: text(o.userId),
    publicUserId: text(o.publicUserId),
    username: text(o.username),
    nickname: text(o.nickname),
    avatarUrl: text(o.avatarUrl),
    isProvider: text(o.kind).toLowerCase() === 'provider',
  }
}

export const reportRepository = {
  myReports(pageNum = 1, pageSize = 50): Promise<ApiPage<UserReport>> {
    return guardApi('获取我的举报失败', async () => {
      const response = await http.get(ApiPath.reportMine, { params: { pageNum, pageSize } })
      return decodePage(response.data, readUserReport, '获取我的举报失败')
    })
  },
  myReport(id: string): Promise<UserReport> {
    return guardApi('获取举报详情失败', async () => {
      const response = await http.get(`${ApiPath.reportMine}/${encodeURIComponent(id)}`)
      return decodeObject(response.data, readUserReport, '获取举报详情失败')
    })
  },
  blackroom(limit = 50): Promise<BlackroomRecord[]> {
    return guardApi('获取小黑屋失败', async () => {
      const response = await http.get(ApiPath.reportBlackroom, { params: { limit } })
      return objects(decodeData(response.data, '获取小黑屋失败'), readBlackroomRecord)
    })
  },
  blackroomDetail(id: string): Promise<BlackroomRecord> {
    return guardApi('获取小黑屋详情失败', async () => {
      const response = await http.get(`${ApiPath.reportBlackroom}/${encodeURIComponent(id)}`)
      return decodeObject(response.data, readBlackroomRecord, '获取小黑屋详情失败')
    })
  },
  reasons(sceneType: string): Promise<ReportReason[]> {
    return guardApi('获取举报类型失败', async () => {
      const response = await http.get(ApiPath.reportReasons, { params: { sceneType } })
      return objects(decodeData(response.data, '获取举报类型失败'), readReportReason).filter((reason) => reason.code)
    })
  },
  resolveTarget(account: string): Promise<ReportTarget> {
    return guardApi('确认被举报用户失败', async () => {
      const response = await http.get(ApiPath.reportTarget, { params: { account: account.trim() } })
      return decodeObject(response.data, readReportTarget, '确认被举报用户失败')
    })
  },
  submit(context: ReportContext, targetPublicUserId: string, reasonCode: string, content: string, evidenceOssIds: string[]): Promise<void> {
    return guardApi('提交举报失败', async () => {
      const body: Record<string, unknown> = {
        targetPublicUserId,
        sceneType: context.sceneType || 'OTHER',
        reasonCode,
        content,
        evidenceOssIds,
      }
      if (context.conversationId) body.sourceConversationId = context.conversationId
      if (context.orderNo) body.sourceOrderNo = context.orderNo
      if (context.sourceType) body.sourceType = context.sourceType
      if (context.sourceId) body.sourceId = context.sourceId
      if (context.sourceMomentId) body.sourceMomentId = context.sourceMomentId
      const response = await http.post(ApiPath.reportUser, body)
      decodeData(response.data, '提交举报失败')
    })
  },
}

// ---- Moderation texts ----

export type ReportTone = 'success' | 'warning' | 'closed' | 'pending'

export function reportStatusMeta(status: string): { label: string; tone: ReportTone } {
  switch (text(status).toUpperCase()) {
    case 'APPROVED':
      return { label: '已核实', tone: 'success' }
    case 'REJECTED':
      return { label: '未核实', tone: 'warning' }
    case 'CLOSED':
      return { label: '已关闭', tone: 'closed' }
    default:
      return { label: '待审核', tone: 'pending' }
  }
}

export function reportResultTitle(status: string): string {
  const s = text(status).toUpperCase()
  if (s === 'PENDING') return '平台审核中'
  if (s === 'APPROVED') return '举报已核实'
  return '举报未核实'
}

export function durationText(code: string): string {
  const c = text(code)
  if (!c) return '--'
  if (c === 'forever') return '永久'
  if (c.endsWith('d')) return `${c.slice(0, -1)} 天`
  return c
}

export function reportPenaltyText(report: Pick<UserReport, 'resultAction' | 'banDurationCode'>): string {
  const action = text(report.resultAction).toUpperCase()
  if (action === 'WARN') return '处理结果：平台警告'
  if (action !== 'BAN') return '处理结果：已记录'
  return `处理结果：封禁${durationText(report.banDurationCode)}`
}

export function moderationCopy(scope: ModerationScope) {
  const account = scope === 'ACCOUNT'
  return {
    scopeLabel: account ? '账号封禁' : '社区功能限制',
    reasonLabel: account ? '封禁理由' : '限制理由',
    startLabel: account ? '封禁时间' : '限制时间',
    durationLabel: account ? '封禁期限' : '限制期限',
  }
}

export const ACCOUNT_RESTRICTED_LABELS = ['登录', '大神主页展示', '接单'] as const

function localDateTimeText(date: Date): string {
  return formatDateTime(date)
}

/** Reads the extra of a moderation message or notice; null when it names neither scope nor reason. */
export function banDetailFromExtra(extra: Plain | null | undefined): BanDetail | null {
  if (!extra) return null
  const rawScope = text(extra.scope)
  const rawReason = text(extra.reason)
  if (!rawScope && !rawReason) return null
  const restricted: string[] = []
  if (text(extra.banPost) === '1') restricted.push('发布动态')
  if (text(extra.banLike) === '1') restricted.push('点赞')
  if (text(extra.banComment) === '1') restricted.push('评论')
  const start = text(extra.startTime)
  const expire = extra.expireTime
  const expireMs = typeof expire === 'number' ? expire : Number.parseInt(text(expire), 10)
  const startDate = start ? new Date(start.replace(' ', 'T')) : null
  return {
    scope: scopeOf(rawScope),
    reason: rawReason || '违反平台规范',
    restricted,
    duration: text(extra.duration),
    startTime: startDate && !Number.isNaN(startDate.getTime()) ? startDate : null,
    expireTime: Number.isFinite(expireMs) && expireMs > 0 ? new Date(expireMs) : null,
    unbanned: false,
  }
}

export function banDetailFromBlackroom(record: BlackroomRecord): BanDetail {
  return {
    scope: record.scope,
    reason: record.reasonLabel || '违反平台规范',
    restricted: [],
    duration: record.banDurationCode,
    startTime: record.banStartTime,
    expireTime: record.banExpireTime,
    unbanned: record.displayStatus === 'EXPIRED',
  }
}

/** The restricted features shown for a ban. */
export function banRestrictedLabels(detail: BanDetail): string[] {
  return detail.scope === 'ACCOUNT' ? [...ACCOUNT_RESTRICTED_LABELS] : detail.restricted
}

export function blackroomRestrictedLabel(record: BlackroomRecord): string {
  if (record.scope === 'ACCOUNT') return ACCOUNT_RESTRICTED_LABELS.join('、')
  return record.reasonLabel.replace(/^社区功能限制：/, '').trim()
}

export function durationWithExpiryText(duration: string, expireTime: Date | null): string {
  if (duration === 'forever') return `${durationText(duration)}（不会自动解除）`
  if (expireTime) return `${durationText(duration)} · 至 ${localDateTimeText(expireTime)}`
  return durationText(duration)
}

export function banStatusText(detail: Pick<BanDetail, 'unbanned' | 'duration' | 'expireTime'>, now: number = Date.now()): string {
  if (detail.unbanned) return '已解除'
  if (detail.duration === 'forever') return '永久限制（不会自动解除）'
  if (detail.expireTime && detail.expireTime.getTime() < now) return '已到期（即将自动解除）'
  return '限制中（到期自动解除）'
}

export function blackroomTickerText(record: BlackroomRecord): string {
  const action = record.scope === 'ACCOUNT' ? '封禁账号' : '限制社区功能'
  return `${record.maskedUsername} 因${record.reasonLabel}被${action} ${durationText(record.banDurationCode)}`
}

export function blackroomReason(record: BlackroomRecord): string {
  return record.reasonDetail || record.reasonLabel || '违反平台规范'
}

export { localDateTimeText }
