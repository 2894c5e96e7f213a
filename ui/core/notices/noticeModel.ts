// The platform's business notices as the notice pane shows them: the normalised record, the domain's
// label, colour and icon, the card's action label, and the shortened numbers of texts.
import { asObject, bool, serverTime, text, upper } from '@/core/envelope'

export type NoticeDomain = 'HR' | 'ORDER' | 'REPORT'

export interface BusinessNotice {
  id: string
  receiverRole: string
  domain: string
  bizType: string
  bizId: string
  bizNo: string
  title: string
  content: string
  targetType: string
  targetId: string
  targetExtra: Record<string, unknown>
  actionRequired: boolean
  read: boolean
  createdAt: Date | null
}

export const NOTICE_SCHEMA = 'velmora.biz.notice.v1'

function extraOf(value: unknown): Record<string, unknown> {
  const obj = asObject(value)
  if (obj) return obj
  if (typeof value !== 'string' || !value.trim()) return {}
  try {
    return asObject(JSON.parse(value)) ?? {}
  } catch {
    return {}
  }
}

export function readBusinessNotice(row: Record<string, unknown>): BusinessNotice {
  return {
    id: text(row.id),
    receiverRole: upper(row.receiverRole),
    domain: upper(row.domain),
    bizType: upper(row.bizType),
    bizId: text(row.bizId),
    bizNo: text(row.bizNo),
    title: text(row.title),
    content: text(row.content),
    targetType: upper(row.targetType),
    targetId: text(row.targetId),
    targetExtra: extraOf(row.targetExtraJson !== undefined && row.targetExtraJson !== null && row.targetExtraJson !== '' ? row.targetExtraJson : row.targetExtra),
    actionRequired: bool(row.actionRequired),
    read: bool(row.read),
    createdAt: serverTime(row.createTime),
  }
}

/** The domain a notice counts under: HR, REPORT, and everything else as service orders. */
export function domainOf(notice: Pick<BusinessNotice, 'domain'>): NoticeDomain {
  return notice.domain === 'HR' || notice.domain === 'REPORT' ? notice.domain : 'ORDER'
}

export interface DomainDisplay {
  label: string
  color: string
  icon: 'badge-check' | 'receipt' | 'gavel'
}

export function domainDisplay(notice: Pick<BusinessNotice, 'domain' | 'bizType'>): DomainDisplay {
  const domain = domainOf(notice)
  if (domain === 'HR') return { label: '大神入驻', color: '#8B5CF6', icon: 'badge-check' }
  const icon = notice.bizType.startsWith('DISPUTE') ? 'gavel' : 'receipt'
  if (domain === 'REPORT') return { label: '举报处理', color: '#F59E0B', icon }
  return { label: '服务订单', color: '#2F80ED', icon }
}

export function actionLabel(notice: Pick<BusinessNotice, 'domain' | 'bizType' | 'targetType'>): string {
  if (notice.targetType.includes('CONTRACT')) return '查看合同'
  if (notice.bizType.startsWith('DISPUTE')) return '查看纠纷'
  if (notice.domain === 'HR') return '查看进度'
  if (notice.domain === 'REPORT') return '查看详情'
  if (notice.targetType.includes('ORDER')) return '查看订单'
  return '查看详情'
}

/** A number of at most 10 characters stays; a longer one shows "…" and its last 6 characters. */
export function shortenNumber(value: string): string {
  const t = value.trim()
  return t.length <= 10 ? t : `…${t.slice(-6)}`
}

export function numberLine(bizNo: string): string {
  const parts = bizNo
    .split('·')
    .map((part) => part.trim())
    .filter(Boolean)
    .map(shortenNumber)
  return parts.length ? `单号 ${parts.join(' · ')}` : ''
}

/** Content with every number of two capital letters and at least 12 digits shortened. */
export function shortenContent(content: string): string {
  return content.replace(/[A-Z]{2}\d{12,}/g, (match) => shortenNumber(match))
}

export function cardTime(date: Date | null): string {
  if (!date) return ''
  const two = (n: number) => String(n).padStart(2, '0')
  return `${date.getMonth() + 1}-${two(date.getDate())} ${two(date.getHours())}:${two(date.getMinutes())}`
}

export interface NoticeMessageData {
  title: string
  content: string
  targetType: string
  bizType: string
}

/** What a real-time notice message carries; an unparsable payload gives empty fields. */
export function readNoticeMessageData(customData: unknown): NoticeMessageData {
  let obj: Record<string, unknown> | null = null
  if (typeof customData === 'string' && customData.trim()) {
    try {
      obj = asObject(JSON.parse(customData))
    } catch {
      obj = null
    }
  } else {
    obj = asObject(customData)
  }
  return { title: text(obj?.title), content: text(obj?.content), targetType: text(obj?.targetType).toUpperCase(), bizType: text(obj?.bizType).toUpperCase() }
}
