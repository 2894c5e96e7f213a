// Server-side application settings: feature switches, update check, policy pages, service contact, feedback.
import { ApiPath } from '../apiPath'
import { ApiError, asObject, decodeData, decodePage, text } from '../envelope'
import { guardApi } from '../apiCall'
import { http, type HttpResponse } from '../http'

type Plain = Record<string, unknown>

export interface AppFeatures {
  walletEnabled: boolean
  premiumIdPurchaseEnabled: boolean
  starShowEnabled: boolean
  messageSearchEnabled: boolean
  disputeContactHours: number
  featureEntitlements: Plain | null
}

export interface UpdateCheckResult {
  hasUpdate: boolean
  forceUpdate: boolean
  latestVersion: string
  latestBuild: string
  updateUrl: string
  changelogHtml: string
}

export interface PolicyPage {
  title: string
  contentHtml: string
}

export interface ServiceContact {
  servicePhone: string
  serviceEmail: string
  serviceWeChat: string
  serviceQQ: string
  serviceUrl: string
  serviceWorkTime: string
  feedbackDisabled: boolean
  feedbackTips: string
}

export interface FeedbackSubmission {
  platform: string
  appVersion?: string
  appBuild?: number | null
  deviceId?: string
  contact?: string
  content: string
  imagesJson?: string
}

export interface FeedbackSummary {
  id: string
  content: string
  status: string
  reply: string
}

/** Switch values: true, 1, "true", "1", "yes". */
function flag(value: unknown): boolean {
  if (value === true || value === 1) return true
  return typeof value === 'string' && ['true', '1', 'yes'].includes(value.trim().toLowerCase())
}

function pick(source: Plain, keys: string[]): unknown {
  for (const key of keys) if (source[key] !== undefined && source[key] !== null) return source[key]
  return undefined
}

function firstText(source: Plain, keys: string[]): string {
  for (const key of keys) {
    const value = text(source[key])
    if (value) return value
  }
  return ''
}

/** The envelope's data; any other answer fails with msg, else the fallback. */
function settingData(response: HttpResponse, fallback: string): unknown {
  return decodeData(response.data, fallback)
}

export function readAppFeatures(o: Plain): AppFeatures {
  const hours = Math.trunc(Number(pick(o, ['disputeContactHours', 'dispute_contact_hours'])))
  return {
    walletEnabled: flag(pick(o, ['walletEnabled', 'wallet_enabled'])),
    premiumIdPurchaseEnabled: flag(pick(o, ['premiumIdPurchaseEnabled', 'premium_id_purchase_enabled'])),
    starShowEnabled: flag(pick(o, ['starShowEnabled', 'star_show_enabled'])),
    messageSearchEnabled: flag(pick(o, ['messageSearchEnabled', 'message_search_enabled'])),
    disputeContactHours: Number.isFinite(hours) && hours > 0 ? hours : 24,
    featureEntitlements: asObject(pick(o, ['featureEntitlements', 'feature_entitlements'])),
  }
}

export function readUpdateCheck(o: Plain): UpdateCheckResult {
  return {
    hasUpdate: flag(pick(o, ['hasUpdate', 'has_update'])),
    forceUpdate: flag(pick(o, ['forceUpdate', 'force_update'])),
    latestVersion: firstText(o, ['latestVersion', 'latest_version', 'version']),
    latestBuild: firstText(o, ['latestBuild', 'latest_build', 'build']),
    updateUrl: firstText(o, ['updateUrl', 'update_url', 'url', 'downloadUrl', 'download_url']),
    changelogHtml: firstText(o, ['changelogHtml', 'changelog_html', 'changelog', 'content']),
  }
}

export function readServiceContact(o: Plain): ServiceContact {
  return {
    servicePhone: firstText(o, ['servicePhone', 'service_phone', 'phone']),
    serviceEmail: firstText(o, ['serviceEmail', 'service_email', 'email']),
    serviceWeChat: firstText(o, ['serviceWeChat', 'service_wechat', 'service_we_chat', 'wechat', 'weChat']),
    serviceQQ: firstText(o, ['serviceQQ', 'service_qq', 'qq']),
    serviceUrl: firstText(o, ['serviceUrl', 'service_url', 'url']),
    serviceWorkTime: firstText(o, ['serviceWorkTime', 'service_work_time', 'workTime']),
    feedbackDisabled: flag(pick(o, ['feedbackDisabled', 'feedback_disabled'])),
    feedbackTips: firstText(o, ['feedbackTips', 'feedback_tips']),
  }
}

export const appSettingRepository = {
  getFeatures(): Promise<AppFeatures> {
    return guardApi('获取功能开关失败', async () => {
      const response = await http.get(ApiPath.appSettingFeatures, { headers: { responseEncrypt: 'true' } })
      return readAppFeatures(asObject(settingData(response, '获取功能开关失败')) ?? {})
    })
  },
  checkUpdate(platform: string, version?: string, build?: number | string, channel?: string): Promise<UpdateCheckResult> {
    return guardApi('检查更新失败', async () => {
      const params: Record<string, unknown> = { platform }
      if (version !== undefined) params.version = version
      if (build !== undefined) params.build = build
      if (channel !== undefined) params.channel = channel
      const response = await http.get(ApiPath.appSettingCheckUpdate, { params })
      // An answer that is not an object cannot say whether there is an update: the check fails.
      const data = asObject(settingData(response, '检查更新失败'))
      if (!data) throw new ApiError('检查更新失败')
      return readUpdateCheck(data)
    })
  },
  getPage(key: string, platform?: string): Promise<PolicyPage> {
    return guardApi('获取页面失败', async () => {
      const response = await http.get(ApiPath.appSettingPage, { params: { key, platform } })
      const data = asObject(settingData(response, '获取页面失败')) ?? {}
      return { title: firstText(data, ['title', 'name']), contentHtml: firstText(data, ['contentHtml', 'content_html', 'content', 'html']) }
    })
  },
  getContact(): Promise<ServiceContact> {
    return guardApi('获取联系我们失败', async () => {
      const response = await http.get(ApiPath.appSettingContact)
      return readServiceContact(asObject(settingData(response, '获取联系我们失败')) ?? {})
    })
  },
  submitFeedback(submission: FeedbackSubmission): Promise<boolean> {
    return guardApi('提交反馈失败', async () => {
      const body: Record<string, unknown> = { platform: submission.platform }
      for (const key of ['appVersion', 'appBuild', 'deviceId', 'contact'] as const) {
        if (submission[key] !== undefined) body[key] = submission[key]
      }
      body.content = submission.content
      if (submission.imagesJson !== undefined) body.imagesJson = submission.imagesJson
      const response = await http.post(ApiPath.appSettingFeedback, body)
      return settingData(response, '提交反馈失败') === true
    })
  },
  loadFeedbacks(pageNum = 1, pageSize = 20): Promise<FeedbackSummary[]> {
    return guardApi('获取反馈记录失败', async () => {
      const response = await http.get(ApiPath.appSettingFeedbackList, { params: { pageNum, pageSize } })
      return decodePage(
        response.data,
        (o) => ({ id: text(o.id), content: text(o.content), status: text(o.status), reply: text(o.reply) }),
        '获取反馈记录失败',
      ).rows
    })
  },
}

export function feedbackStatusLabel(summary: FeedbackSummary): string {
  if (summary.reply) return '已回复'
  const status = summary.status.toLowerCase()
  if (status === 'closed') return '已处理'
  if (status === 'processing') return '处理中'
  return '已提交'
}

