// The HR workbench's calls: the advisor's own record and automatic messages, the provider applications
// assigned to them, the providers they stay responsible for, and the contracts they set up. Every failure
// is a StaffWorkbenchError (the shared ApiError) with the server's message or the operation's fallback.
import { callApi } from '@/core/apiCall'
import { ApiPath } from '@/core/apiPath'
import { ApiError, asObject, decodeData, decodePage, nullableText, text, type ApiPage } from '@/core/envelope'
import { http } from '@/core/http'
import { dataObject, getCompact, noData } from '../../staffCalls'
import { readHrStaffProfile, readHrSummary, readHrApplication, readHrApplicationLog, readHrContract, readHrRelation, readHrRelationDetail } from './hrRecords'
import type { HrStaffProfile, HrSummary, HrApplication, HrApplicationLog, HrChatTarget, HrContract, HrContractWrite, HrRelation, HrRelationDetail } from './hrTypes'

type Plain = Record<string, unknown>

function send<T>(method: 'post' | 'put', fallback: string, path: string, body: Record<string, unknown>, read: (raw: unknown) => T): Promise<T> {
  return callApi(fallback, () => http[method](path, body), read)
}

const part = (value: string) => encodeURIComponent(value)
const applicationPath = (applicationId: string, rest = '') => `${ApiPath.staffHrApplications}/${part(applicationId)}${rest}`

function writeBody(request: HrContractWrite): Record<string, unknown> {
  const body: Record<string, unknown> = {
    applicationId: request.applicationId,
    contractType: request.contractType,
    startTime: request.startTime,
    endTime: request.endTime,
    attachmentOssIds: [...request.attachmentOssIds],
  }
  if (request.version !== undefined) body.version = request.version
  if (request.submit !== undefined) body.submit = request.submit
  return body
}

export interface HrApplicationQuery {
  pageNum?: number
  pageSize?: number
  publicUserId?: string
  status?: string
}

export const hrWorkbenchRepository = {
  me(): Promise<HrStaffProfile> {
    return getCompact('获取人事工作台资料失败', ApiPath.staffHrMe, undefined, dataObject('获取人事工作台资料失败', readHrStaffProfile))
  },
  summary(): Promise<HrSummary> {
    return getCompact('获取人事工作概览失败', ApiPath.staffHrSummary, undefined, dataObject('获取人事工作概览失败', readHrSummary))
  },
  updateWorkStatus(workStatus: string, version: number): Promise<HrStaffProfile> {
    return send('put', '更新接待状态失败', ApiPath.staffHrWorkStatus, { workStatus, version }, dataObject('更新接待状态失败', readHrStaffProfile))
  },
  updateWelcomeMessage(mode: string, message: string, version: number): Promise<HrStaffProfile> {
    return send('put', '更新自动欢迎语失败', ApiPath.staffHrWelcomeMessage, { mode, message, version }, dataObject('更新自动欢迎语失败', readHrStaffProfile))
  },
  updateOfflineReply(mode: string, message: string, version: number): Promise<HrStaffProfile> {
    return send('put', '更新离线自动回复失败', ApiPath.staffHrOfflineReply, { mode, message, version }, dataObject('更新离线自动回复失败', readHrStaffProfile))
  },
  applications(query: HrApplicationQuery = {}): Promise<ApiPage<HrApplication>> {
    const fallback = '获取入驻申请列表失败'
    const params = { pageNum: query.pageNum ?? 1, pageSize: query.pageSize ?? 20, publicUserId: query.publicUserId?.trim(), status: query.status }
    return getCompact(fallback, ApiPath.staffHrApplications, params, (raw) => decodePage(raw, readHrApplication, fallback))
  },
  application(applicationId: string): Promise<HrApplication> {
    return getCompact('获取入驻申请详情失败', applicationPath(applicationId), undefined, dataObject('获取入驻申请详情失败', readHrApplication))
  },
  logs(applicationId: string, pageNum = 1, pageSize = 100): Promise<ApiPage<HrApplicationLog>> {
    const fallback = '获取申请处理记录失败'
    return getCompact(fallback, applicationPath(applicationId, '/logs'), { pageNum, pageSize }, (raw) => decodePage(raw, readHrApplicationLog, fallback))
  },
  executeAction(applicationId: string, action: string, version: number, reason = ''): Promise<void> {
    const body: Record<string, unknown> = { action, version }
    if (reason.trim()) body.reason = reason.trim()
    return send('post', '处理入驻申请失败', applicationPath(applicationId, '/actions'), body, noData('处理入驻申请失败'))
  },
  imTarget(applicationId: string): Promise<HrChatTarget> {
    const read = (o: Plain): HrChatTarget => ({ publicUserId: text(o.publicUserId), nickname: text(o.nickname), avatar: nullableText(o.avatar), imUserId: text(o.imUserId) })
    return getCompact('获取申请人会话目标失败', applicationPath(applicationId, '/im-target'), undefined, dataObject('获取申请人会话目标失败', read))
  },
  relations(pageNum = 1, pageSize = 20, publicUserId = ''): Promise<ApiPage<HrRelation>> {
    const fallback = '获取负责的大神关系失败'
    return getCompact(fallback, ApiPath.staffHrRelations, { pageNum, pageSize, publicUserId: publicUserId.trim() }, (raw) => decodePage(raw, readHrRelation, fallback))
  },
  relationDetail(relationId: string): Promise<HrRelationDetail> {
    return getCompact('获取大神详情失败', `${ApiPath.staffHrRelations}/${part(relationId)}`, undefined, dataObject('获取大神详情失败', readHrRelationDetail))
  },
  adjustRelationVipLevel(relationId: string, vipLevel: number, reason = ''): Promise<void> {
    const body: Record<string, unknown> = { vipLevel }
    if (reason.trim()) body.reason = reason.trim()
    return send('put', '调整权益等级失败', `${ApiPath.staffHrRelations}/${part(relationId)}/vip-level`, body, noData('调整权益等级失败'))
  },
  initialContract(applicationId: string): Promise<HrContract | null> {
    const fallback = '获取初始合同失败'
    return getCompact(fallback, applicationPath(applicationId, '/initial-contract'), undefined, (raw) => {
      const data = decodeData(raw, fallback)
      if (data === null || data === undefined) return null
      const o = asObject(data)
      if (!o) throw new ApiError('初始合同格式异常')
      return readHrContract(o)
    })
  },
  createInitialContract(applicationId: string, request: HrContractWrite): Promise<string> {
    const fallback = '新建初始合同失败'
    return send('post', fallback, applicationPath(applicationId, '/initial-contract'), writeBody(request), (raw) => {
      const data = decodeData(raw, fallback)
      const contractId = text(asObject(data)?.id ?? data)
      if (!contractId) throw new ApiError('合同ID格式异常')
      return contractId
    })
  },
  updateInitialContract(applicationId: string, contractId: string, request: HrContractWrite): Promise<void> {
    return send('put', '保存初始合同失败', applicationPath(applicationId, `/initial-contract/${part(contractId)}`), writeBody(request), noData('保存初始合同失败'))
  },
  renewalContract(contractId: string): Promise<HrContract> {
    return getCompact('获取续约合同失败', `${ApiPath.staffHrRenewals}/${part(contractId)}`, undefined, dataObject('获取续约合同失败', readHrContract))
  },
  updateRenewalContract(contractId: string, request: HrContractWrite): Promise<void> {
    return send('put', '保存续约合同失败', `${ApiPath.staffHrRenewals}/${part(contractId)}`, writeBody(request), noData('保存续约合同失败'))
  },
}
