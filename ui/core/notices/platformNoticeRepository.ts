// The platform's business notices under /app/notice: pages, unread counts, domain totals, marking read
// and deleting (in slices of at most 100 ids, one after the other, stopping at the first failure).
import { ApiPath } from '@/core/apiPath'
import { asObject, decodeData, decodePage, envelopeBody, type ApiPage } from '@/core/envelope'
import { callApi } from '../apiCall'
import { http } from '@/core/http'
import { readBusinessNotice, type BusinessNotice } from './noticeModel'

export const DELETE_SLICE = 100

function counts(data: unknown): Record<string, number> {
  const out: Record<string, number> = {}
  for (const [key, value] of Object.entries(asObject(data) ?? {})) {
    const n = typeof value === 'number' ? value : typeof value === 'string' ? Number.parseInt(value, 10) : Number.NaN
    out[key] = Number.isFinite(n) ? Math.trunc(n) : 0
  }
  return out
}

export interface NoticePageQuery {
  pageNum: number
  pageSize: number
  domain?: string
  unreadOnly?: boolean
}

export const platformNoticeRepository = {
  page(query: NoticePageQuery): Promise<ApiPage<BusinessNotice>> {
    const params: Record<string, unknown> = { pageNum: query.pageNum, pageSize: query.pageSize }
    if (query.domain?.trim()) params.domain = query.domain.trim()
    if (query.unreadOnly) params.readFlag = '0'
    return callApi('获取平台通知失败', () => http.get(`${ApiPath.businessNotice}/page`, { params }), (body) => decodePage(body, readBusinessNotice, '获取平台通知失败'))
  },
  unreadCounts(): Promise<Record<string, number>> {
    return callApi('获取平台通知未读数失败', () => http.get(`${ApiPath.businessNotice}/unreadCounts`), (body) => counts(decodeData(body, '获取平台通知未读数失败')))
  },
  domainTotals(): Promise<Record<string, number>> {
    return callApi('获取平台通知分类失败', () => http.get(`${ApiPath.businessNotice}/domainTotals`), (body) => counts(decodeData(body, '获取平台通知分类失败')))
  },
  markRead(id: string): Promise<void> {
    return callApi('标记平台通知已读失败', () => http.post(`${ApiPath.businessNotice}/${encodeURIComponent(id)}/read`), (body) => void envelopeBody(body, '标记平台通知已读失败'))
  },
  markAllRead(): Promise<void> {
    return callApi('标记平台通知已读失败', () => http.post(`${ApiPath.businessNotice}/readAll`), (body) => void envelopeBody(body, '标记平台通知已读失败'))
  },
  async deleteBatch(ids: readonly string[]): Promise<void> {
    for (let start = 0; start < ids.length; start += DELETE_SLICE) {
      const slice = ids.slice(start, start + DELETE_SLICE)
      await callApi('删除平台通知失败', () => http.post(`${ApiPath.businessNotice}/deleteBatch`, { ids: slice }), (body) => void envelopeBody(body, '删除平台通知失败'))
    }
  },
}
