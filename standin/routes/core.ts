// Endpoints of the front-end core: the line probe, application settings, reports and the blackroom,
// file upload, the signed-in user, token refresh, and the agreement pages.
import { ApiPath } from '../../ui/core/apiPath'
import { randomBytes } from 'node:crypto'
import { fail, ok, page, Reply, rawInt, type StandinApi } from '../api'
import { readFixture, type StandinUser } from '../state'
import type { SocialArea } from './social'

interface Settings {
  features: Record<string, unknown>
  imConfig: Record<string, unknown>
  contact: Record<string, unknown>
  update: Record<string, unknown>
  pages: Record<string, { title: string; contentHtml: string }>
  reportReasons: Record<string, unknown>[]
  blackroom: Record<string, unknown>[]
}

interface StoredUpload {
  ossId: string
  fileName: string
  contentType: string
  bytes: Buffer
}

interface StoredReport {
  id: string
  reporterId: string
  body: Record<string, unknown>
  createTime: string
  /** Set by the `report-decide` control: the platform's decision. */
  decision?: { status: string; resultAction: string; banDurationCode: string; publicReply: string; handleTime: string }
}

export const PROBE_PATH = '/app/probe'

/** A server time text "2026-03-08 10:00:00" (the stand-in's clock, UTC+08:00 like the platform). */
const stamp = (ms: number) => new Date(ms + 8 * 3_600_000).toISOString().slice(0, 19).replace('T', ' ')

const PROFILE_FIELDS = ['sex', 'birthday', 'province', 'city', 'address', 'bio', 'profileTags', 'profileCardCover', 'momentsCover'] as const

/**
 * The user record as /app/user/getInfo answers it; the ids go out as bare integers, as the server sends
 * them. Pictures the stand-in serves itself are stored as paths and answered as addresses of `origin`.
 */
export function userInfo(user: StandinUser, origin = ''): Record<string, unknown> {
  const address = (value: unknown) => (typeof value === 'string' && value.startsWith('/') && origin ? `${origin}${value}` : value)
  const profile: Record<string, unknown> = {}
  for (const key of PROFILE_FIELDS) if (user[key] !== undefined) profile[key] = address(user[key])
  return {
    ...profile,
    userId: rawInt(user.id),
    id: rawInt(user.id),
    publicUserId: user.publicUserId,
    im_user_id: user.imUserId,
    username: user.username,
    nickname: user.nickname,
    phonenumber: user.phone,
    email: user.email,
    avatar: address(user.avatar),
    fundPasswordSet: typeof user.fundPassword === 'string' && user.fundPassword !== '',
  }
}

/** The pieces of a multipart/form-data body: enough for the file uploads the interface sends. */
function parseMultipart(raw: Buffer, contentType: string): { name: string; fileName: string; contentType: string; bytes: Buffer }[] {
  const boundary = /boundary=(?:"([^"]+)"|([^;]+))/i.exec(contentType)
  if (!boundary) return []
  const marker = Buffer.from(`--${boundary[1] ?? boundary[2]}`)
  const parts = []
  let start = raw.indexOf(marker)
  while (start >= 0) {
    const next = raw.indexOf(marker, start + marker.length)
    if (next < 0) break
    const part = raw.subarray(start + marker.length + 2, next - 2)
    const headerEnd = part.indexOf('\r\n\r\n')
    if (headerEnd >= 0) {
      const headers = part.subarray(0, headerEnd).toString('utf8')
      const name = /name="([^"]*)"/i.exec(headers)?.[1] ?? ''
      const fileName = /filename="([^"]*)"/i.exec(headers)?.[1] ?? ''
      const type = /content-type:\s*([^\r\n]+)/i.exec(headers)?.[1] ?? 'application/octet-stream'
      parts.push({ name, fileName, contentType: type.trim(), bytes: part.subarray(headerEnd + 4) })
    }
    start = next
  }
  return parts
}

export function register(api: StandinApi): void {
  const settings = readFixture<Settings>('settings.json')
  const uploads = new Map<string, StoredUpload>()
  const reports: StoredReport[] = []
  const feedbacks: Record<string, unknown>[] = []
  const seedEdition = settings.imConfig.edition
  const seedContact = { ...settings.contact }
  // The feedback controls: answer submissions with `data` false, or switch the channel off.
  const feedbackControl = { answerFalse: false }
  // Other areas resolve upload ids to addresses (a profile's avatar, for one).
  api.state.services.set('uploads', uploads)
  api.state.onReset('core', () => {
    uploads.clear()
    reports.splice(0)
    feedbacks.splice(0)
    settings.imConfig.edition = seedEdition
    settings.contact = { ...seedContact }
    feedbackControl.answerFalse = false
  })

  /** {answerFalse: bool}: later feedback submissions are answered with `data` false (not taken). */
  api.control('feedback-answer', (input) => {
    feedbackControl.answerFalse = input.answerFalse === true
    return feedbackControl
  })
  /** {disabled: bool, tips?}: switches the feedback channel off or on in the contact settings. */
  api.control('feedback-disabled', (input) => {
    settings.contact = { ...settings.contact, feedbackDisabled: input.disabled === true }
    if (typeof input.tips === 'string') settings.contact.feedbackTips = input.tips
    return settings.contact
  })

  /** Switches the chat service's edition that /app/setting/imConfig answers ("prod", "trial"). */
  api.control('im-edition', (input) => {
    settings.imConfig.edition = typeof input.edition === 'string' && input.edition.trim() ? input.edition.trim() : seedEdition
    return settings.imConfig.edition
  })

  api.route('GET', PROBE_PATH, () => (api.state.probeStatus >= 200 && api.state.probeStatus < 300 ? ok({ alive: true }) : new Reply(api.state.probeStatus, fail(api.state.probeStatus, '线路不可用'))))

  // ---- Session ----

  api.route('POST', ApiPath.authRefresh, (ctx) => {
    const body = (ctx.body ?? {}) as Record<string, unknown>
    if (ctx.headers.isencrypt !== 'true') return fail(400, '刷新请求必须加密')
    const refreshToken = typeof body.refresh_token === 'string' ? body.refresh_token : ''
    const tokens = api.state.refreshSession(refreshToken)
    if (!tokens) return new Reply(401, fail(401, '登录状态已失效，请重新登录'))
    return ok(tokens)
  })

  // The wallet area adds the balance and the wallet state to the record.
  api.route(
    'GET',
    ApiPath.appUserInfo,
    (ctx) => {
      const user = ctx.user as StandinUser
      const wallet = api.state.services.get('walletUserInfo') as ((user: StandinUser) => Record<string, unknown>) | undefined
      const premium = api.state.services.get('premiumUserInfo') as ((user: StandinUser) => Record<string, unknown>) | undefined
      return ok({ ...userInfo(user), ...(wallet ? wallet(user) : {}), ...(premium ? premium(user) : {}) })
    },
    { auth: true },
  )

  // ---- Application settings ----

  api.route('GET', ApiPath.appSettingFeatures, () => ok(settings.features))
  api.route('GET', ApiPath.appSettingImConfig, () => ok(settings.imConfig))
  api.route('GET', ApiPath.appSettingContact, () => ok(settings.contact))
  // The home area's control can put another answer in place (state area "checkUpdate", {data}).
  api.route('GET', ApiPath.appSettingCheckUpdate, () => {
    const override = api.state.areas.get('checkUpdate') as { data: unknown } | undefined
    return ok(override ? override.data : settings.update)
  })
  api.route('GET', ApiPath.appSettingPage, (ctx) => {
    // Other areas may put a page in place for tests (service "settingPageOverride").
    const override = api.state.services.get('settingPageOverride') as ((key: string) => unknown) | undefined
    const pageEntry = override?.(ctx.query.get('key') ?? '') ?? settings.pages[ctx.query.get('key') ?? '']
    return pageEntry ? ok(pageEntry) : fail(404, '页面不存在')
  })
  api.route(
    'POST',
    ApiPath.appSettingFeedback,
    (ctx) => {
      const body = (ctx.body ?? {}) as Record<string, unknown>
      if (typeof body.content !== 'string' || !body.content.trim()) return fail(400, '反馈内容不能为空')
      if (settings.contact.feedbackDisabled === true) return fail(403, '反馈通道暂时关闭')
      if (feedbackControl.answerFalse) return ok(false)
      const images = typeof body.imagesJson === 'string' ? body.imagesJson : ''
      feedbacks.unshift({ id: String(feedbacks.length + 1), content: body.content, imagesJson: images, status: 'submitted', reply: '', userId: ctx.user?.id })
      return ok(true)
    },
    { auth: true },
  )
  api.route('GET', ApiPath.appSettingFeedbackList, (ctx) => page(feedbacks.filter((f) => f.userId === ctx.user?.id)), { auth: true })

  // ---- Reports and blackroom ----

  api.route('GET', ApiPath.reportReasons, () => ok(settings.reportReasons), { auth: true })
  api.route(
    'GET',
    ApiPath.reportTarget,
    (ctx) => {
      const account = (ctx.query.get('account') ?? '').trim()
      const target = api.state.findUserByAccount(account)
      if (!target) {
        // The people of the demo graph, by id, account or the premium number their cards show.
        const person = (api.state.areas.get('social') as SocialArea | undefined)?.personByAny(account)
        if (!person) return fail(404, '未找到该用户，请确认账号或用户 ID')
        const shown = person.premiumNumber || person.username
        return ok({ userId: rawInt(person.id), publicUserId: shown, username: shown, nickname: person.nickname, avatarUrl: person.avatar, kind: 'user' })
      }
      return ok({ userId: rawInt(target.id), publicUserId: target.publicUserId, username: target.username, nickname: target.nickname, avatarUrl: target.avatar, kind: 'user' })
    },
    { auth: true },
  )
  api.route(
    'POST',
    ApiPath.reportUser,
    (ctx) => {
      const body = (ctx.body ?? {}) as Record<string, unknown>
      if (!body.targetPublicUserId || !body.reasonCode) return fail(400, '举报信息不完整')
      if (!Array.isArray(body.evidenceOssIds) || body.evidenceOssIds.length === 0) return fail(400, '请上传举报截图')
      reports.unshift({ id: String(8000 + reports.length + 1), reporterId: (ctx.user as StandinUser).id, body, createTime: new Date().toISOString().slice(0, 19).replace('T', ' ') })
      return ok()
    },
    { auth: true },
  )
  const reportRecord = (report: StoredReport, origin = '') => {
    const reason = settings.reportReasons.find((r) => r.reasonCode === report.body.reasonCode) ?? {}
    const target = api.state.users.find((u) => u.publicUserId === report.body.targetPublicUserId)
    return {
      id: report.id,
      targetUsername: target?.username ?? '',
      targetNickname: target?.nickname ?? '',
      reasonName: reason.reasonName ?? '',
      reasonDescription: reason.description ?? '',
      content: report.body.content ?? '',
      evidenceUrls: evidenceUrlsOf(report, origin),
      status: report.decision?.status ?? 'PENDING',
      resultAction: report.decision?.resultAction ?? '',
      publicReply: report.decision?.publicReply ?? '',
      banDurationCode: report.decision?.banDurationCode ?? '',
      banExpireTime: null,
      handleTime: report.decision?.handleTime ?? null,
      createTime: report.createTime,
    }
  }
  const evidenceUrlsOf = (report: StoredReport, origin: string) =>
    (Array.isArray(report.body.evidenceOssIds) ? report.body.evidenceOssIds : [])
      .map((ossId) => uploads.get(String(ossId)))
      .filter((upload): upload is StoredUpload => Boolean(upload))
      .map((upload) => `${origin}/standin-files/${upload.ossId}/${encodeURIComponent(upload.fileName)}`)
  /**
   * {phone, status? ("APPROVED"), resultAction? ("BAN"), banDurationCode? ("7d"), publicReply?}: decides
   * the newest report of the user with that phone. A user without reports first files one against the
   * other demo account (reason 辱骂骚扰), so a journey can start from a decided report.
   */
  api.control('report-decide', (input) => {
    const reporter = api.state.findUserByAccount(String(input.phone ?? ''))
    if (!reporter) throw new Error('report-decide: unknown reporter')
    let report = reports.find((r) => r.reporterId === reporter.id)
    if (!report) {
      const target = api.state.users.find((u) => u.id !== reporter.id)
      report = { id: String(8000 + reports.length + 1), reporterId: reporter.id, body: { targetPublicUserId: target?.publicUserId, reasonCode: 'ABUSE', content: '多次在私聊中辱骂', evidenceOssIds: [] }, createTime: stamp(Date.now() - 3_600_000) }
      reports.unshift(report)
    }
    report.decision = {
      status: String(input.status ?? 'APPROVED').toUpperCase(),
      resultAction: String(input.resultAction ?? 'BAN').toUpperCase(),
      banDurationCode: String(input.banDurationCode ?? '7d'),
      publicReply: String(input.publicReply ?? ''),
      handleTime: stamp(Date.now()),
    }
    return reportRecord(report)
  })
  api.route('GET', ApiPath.reportMine, (ctx) => page(reports.filter((r) => r.reporterId === ctx.user?.id).map((r) => reportRecord(r, ctx.origin))), { auth: true })
  api.route(
    'GET',
    `${ApiPath.reportMine}/:id`,
    (ctx) => {
      const report = reports.find((r) => r.id === ctx.params.id && r.reporterId === ctx.user?.id)
      return report ? ok(reportRecord(report, ctx.origin)) : fail(404, '举报记录不存在')
    },
    { auth: true },
  )
  api.route('GET', ApiPath.reportBlackroom, (ctx) => ok(settings.blackroom.slice(0, Number(ctx.query.get('limit') ?? 50) || 50)))
  api.route('GET', `${ApiPath.reportBlackroom}/:id`, (ctx) => {
    const record = settings.blackroom.find((r) => r.id === ctx.params.id)
    return record ? ok(record) : fail(404, '记录不存在')
  })

  // ---- Upload ----

  api.route(
    'POST',
    ApiPath.appOssUpload,
    (ctx) => {
      const contentType = String(ctx.headers['content-type'] ?? '')
      const file = parseMultipart(ctx.rawBody, contentType).find((part) => part.name === 'file')
      if (!file || file.bytes.length === 0) return fail(400, '上传文件不能为空')
      // An area may refuse an upload for a test (the community's "fail the n-th upload" control).
      const refusal = (api.state.services.get('uploadGate') as (() => string | null) | undefined)?.()
      if (refusal) return fail(500, refusal)
      const ossId = `${Date.now()}${randomBytes(3).readUIntBE(0, 3)}`
      const fileName = file.fileName || 'file'
      uploads.set(ossId, { ossId, fileName, contentType: file.contentType, bytes: Buffer.from(file.bytes) })
      return ok({ url: `${ctx.origin}/standin-files/${ossId}/${encodeURIComponent(fileName)}`, fileName, ossId })
    },
    { auth: true },
  )
  api.route('GET', '/standin-files/:ossId/:name', (ctx) => {
    const upload = uploads.get(ctx.params.ossId)
    if (!upload) return new Reply(404, 'not found', { 'Content-Type': 'text/plain' })
    return new Reply(200, upload.bytes, { 'Content-Type': upload.contentType })
  })

  // ---- Agreement pages (opened in a window or a browser tab) ----

  api.route('GET', '/h5/page/:key', (ctx) => {
    const entry = settings.pages[ctx.params.key]
    if (!entry) return new Reply(404, '<!doctype html><title>404</title><p>页面不存在</p>', { 'Content-Type': 'text/html;charset=utf-8' })
    return new Reply(200, `<!doctype html><html lang="zh-CN"><meta charset="utf-8"><title>${entry.title}</title><body>${entry.contentHtml}</body></html>`, {
      'Content-Type': 'text/html;charset=utf-8',
    })
  })
}
