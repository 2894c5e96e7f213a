// Platform notices and the account's notification setting. Notices are kept per user (by the platform
// user id) with demo notices for both demo accounts across the HR, ORDER and REPORT domains; a control
// adds a notice and announces it in the chat from the business notice sender, as the platform does.
// The notification setting keeps the wire's inverted switches ("0" on, "1" off) as they are sent.
import { ApiPath } from '../../ui/core/apiPath'
import { fail, ok, type StandinApi } from '../api'
import type { StandinState } from '../state'

export const NOTICE_SENDER = 'business_notice'
export const NOTICE_SCHEMA = 'velmora.biz.notice.v1'

interface Notice {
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
  targetExtraJson: string
  actionRequired: boolean
  read: boolean
  createTime: string
}

interface SoundSetting {
  soundKey: string
  callSoundKey: string
  systemPushEnabled: string
  inAppBannerEnabled: string
  inAppSoundEnabled: string
  inAppVibrateEnabled: string
}

const SOUNDS = [1, 2, 3, 4, 5, 6, 7, 8].map((n) => ({ soundKey: `sound_${n}`, name: n === 8 ? '默认提示音' : `提示音 ${n}`, callName: '', status: '0' }))

function defaultSetting(): SoundSetting {
  return { soundKey: 'sound_8', callSoundKey: 'sound_8', systemPushEnabled: '0', inAppBannerEnabled: '0', inAppSoundEnabled: '0', inAppVibrateEnabled: '0' }
}

function serverTime(msAgo: number): string {
  // The platform writes times without a zone, in UTC+08:00.
  return new Date(Date.now() - msAgo + 8 * 3_600_000).toISOString().slice(0, 19).replace('T', ' ')
}

let nextId = 9100

function notice(fields: Partial<Notice> & Pick<Notice, 'domain' | 'title' | 'content' | 'targetType'>, minutesAgo: number): Notice {
  nextId += 1
  return {
    id: String(nextId),
    receiverRole: 'BUYER',
    bizType: '',
    bizId: '',
    bizNo: '',
    targetId: '',
    targetExtraJson: '',
    actionRequired: false,
    read: false,
    createTime: serverTime(minutesAgo * 60_000),
    ...fields,
  }
}

function seedFor(index: number): Notice[] {
  const order = index === 0 ? 'SO20261216000123' : 'SO20261216000456'
  return [
    notice({ domain: 'ORDER', bizType: 'ORDER_ACCEPTED', bizId: `7${index}01`, bizNo: order, title: '订单已接单', content: `你的订单 ${order}0012 已被大神接单，请留意服务进度。`, targetType: 'ORDER_DETAIL', targetId: `7${index}01` }, 5),
    notice({ domain: 'ORDER', receiverRole: 'ORDER_SERVICE', bizType: 'ORDER_DISPATCH', bizId: `7${index}02`, bizNo: `${order}·SO20261216000999`, title: '客服群已创建', content: '订单客服群已建立，点击进入群聊沟通。', targetType: 'STAFF_ORDER_DETAIL', targetId: `7${index}02`, targetExtraJson: JSON.stringify({ groupChatId: 'orvane_free' }), actionRequired: true }, 30),
    notice({ domain: 'HR', receiverRole: 'APPLICANT', bizType: 'APPLICATION_SUBMITTED', bizId: `8${index}01`, title: '入驻申请已提交', content: '你的大神入驻申请已提交，审核结果将通过平台通知告知。', targetType: 'ONBOARDING_PROGRESS', read: true }, 60 * 26),
    notice({ domain: 'REPORT', bizType: 'REPORT_RESULT', bizId: `9${index}01`, title: '举报处理结果', content: '你提交的举报已处理，感谢你维护社区环境。', targetType: 'REPORT_DETAIL', targetId: `9${index}01`, actionRequired: true }, 60 * 50),
    notice({ domain: 'ORDER', bizType: 'DISPUTE_OPENED', bizId: `7${index}03`, bizNo: order, title: '纠纷处理中', content: '订单纠纷已受理，平台将在 24 小时内处理。', targetType: 'DISPUTE_DETAIL', targetId: `7${index}03`, read: true }, 60 * 72),
  ]
}

function intOf(value: string | null, fallback: number): number {
  const n = Number.parseInt(value ?? '', 10)
  return Number.isFinite(n) && n > 0 ? n : fallback
}

export function register(api: StandinApi): void {
  const { state } = api
  const notices = new Map<string, Notice[]>()
  const settings = new Map<string, SoundSetting>()
  const dnd = new Map<string, { conversationId: string; muted: boolean; muteForever: boolean }[]>()

  function seed(): void {
    nextId = 9100
    notices.clear()
    settings.clear()
    dnd.clear()
    state.users.forEach((user, index) => notices.set(user.id, seedFor(index)))
  }
  seed()
  state.areas.set('notices', { notices, settings, dnd })
  state.onReset('notices', seed)

  const listOf = (userId: string): Notice[] => {
    let list = notices.get(userId)
    if (!list) notices.set(userId, (list = []))
    return list
  }

  api.route(
    'GET',
    `${ApiPath.businessNotice}/page`,
    (ctx) => {
      const list = listOf(ctx.user!.id)
      const domain = (ctx.query.get('domain') ?? '').trim().toUpperCase()
      const unreadOnly = ctx.query.get('readFlag') === '0'
      const rows = list
        .filter((n) => !domain || (domain === 'ORDER' ? n.domain !== 'HR' && n.domain !== 'REPORT' : n.domain === domain))
        .filter((n) => !unreadOnly || !n.read)
        .sort((a, b) => b.createTime.localeCompare(a.createTime) || Number(b.id) - Number(a.id))
      const pageNum = intOf(ctx.query.get('pageNum'), 1)
      const pageSize = intOf(ctx.query.get('pageSize'), 20)
      return ok({ rows: rows.slice((pageNum - 1) * pageSize, pageNum * pageSize), total: rows.length })
    },
    { auth: true },
  )

  api.route(
    'GET',
    `${ApiPath.businessNotice}/unreadCounts`,
    (ctx) => {
      const list = listOf(ctx.user!.id)
      const unread = list.filter((n) => !n.read)
      return ok({ total: unread.length, actionRequired: unread.filter((n) => n.actionRequired).length })
    },
    { auth: true },
  )

  api.route(
    'GET',
    `${ApiPath.businessNotice}/domainTotals`,
    (ctx) => {
      const totals: Record<string, number> = { HR: 0, ORDER: 0, REPORT: 0 }
      for (const n of listOf(ctx.user!.id)) totals[n.domain === 'HR' || n.domain === 'REPORT' ? n.domain : 'ORDER'] += 1
      return ok(totals)
    },
    { auth: true },
  )

  api.route(
    'POST',
    `${ApiPath.businessNotice}/readAll`,
    (ctx) => {
      for (const n of listOf(ctx.user!.id)) n.read = true
      return ok()
    },
    { auth: true },
  )

  api.route(
    'POST',
    `${ApiPath.businessNotice}/deleteBatch`,
    (ctx) => {
      const ids = (ctx.body as { ids?: unknown } | undefined)?.ids
      if (!Array.isArray(ids) || ids.length === 0) return fail(400, '请选择要删除的通知')
      if (ids.length > 100) return fail(400, '单次最多删除100条通知')
      const drop = new Set(ids.map(String))
      const list = listOf(ctx.user!.id)
      notices.set(ctx.user!.id, list.filter((n) => !drop.has(n.id)))
      return ok()
    },
    { auth: true },
  )

  api.route(
    'POST',
    `${ApiPath.businessNotice}/:id/read`,
    (ctx) => {
      const found = listOf(ctx.user!.id).find((n) => n.id === ctx.params.id)
      if (!found) return fail(404, '通知不存在')
      found.read = true
      return ok()
    },
    { auth: true },
  )

  api.route('GET', ApiPath.appUserNotificationSounds, () => ok(SOUNDS), { auth: true })

  api.route('GET', ApiPath.appUserNotificationSetting, (ctx) => ok(settings.get(ctx.user!.id) ?? defaultSetting()), { auth: true })

  api.route(
    'PUT',
    ApiPath.appUserNotificationSetting,
    (ctx) => {
      const body = (ctx.body ?? {}) as Record<string, unknown>
      const next = { ...(settings.get(ctx.user!.id) ?? defaultSetting()) }
      for (const key of Object.keys(next) as (keyof SoundSetting)[]) if (typeof body[key] === 'string') next[key] = body[key] as string
      settings.set(ctx.user!.id, next)
      return ok()
    },
    { auth: true },
  )

  api.route(
    'PUT',
    ApiPath.appUserConversationNotifUpsert,
    (ctx) => {
      const body = (ctx.body ?? {}) as Record<string, unknown>
      const conversationId = typeof body.conversationId === 'string' ? body.conversationId.trim() : ''
      if (!/^(c2c|group)_[\w-]+$/.test(conversationId)) return fail(400, '会话ID无效')
      const list = dnd.get(ctx.user!.id) ?? []
      const record = { conversationId, muted: body.muted === true, muteForever: body.muteForever === true }
      dnd.set(ctx.user!.id, [...list.filter((r) => r.conversationId !== conversationId), record])
      return ok()
    },
    { auth: true },
  )

  /**
   * {phone or userId, title, content?, domain?, bizType?, targetType?, targetId?, receiverRole?,
   * actionRequired?, targetExtra?}: adds an unread notice for the user and announces it in the chat
   * from the business notice sender with the notice's data.
   */
  api.control('notice-push', (body, s) => pushNotice(s, body, listOf))

  /** {phone or userId}: the conversation do-not-disturb records the user's client sent. */
  api.control('notice-dnd', (body, s) => {
    const user = findUser(s, body)
    return user ? (dnd.get(user.id) ?? []) : []
  })

  /** {phone or userId}: the user's stored notification setting, as sent. */
  api.control('notice-setting', (body, s) => {
    const user = findUser(s, body)
    return user ? (settings.get(user.id) ?? defaultSetting()) : null
  })
}

/**
 * Adds a notice for the user ({phone, userId or imUserId} plus the notice fields of the `notice-push`
 * control) and announces it in the chat from the business notice sender, as the platform does when a
 * business event concerns the user. Other areas call this; it needs the notices area registered.
 */
export function sendBusinessNotice(state: StandinState, body: Record<string, unknown>): Notice {
  const area = state.areas.get('notices') as { notices: Map<string, Notice[]> } | undefined
  if (!area) throw new Error('the notices area is not registered')
  const listOf = (userId: string) => {
    let list = area.notices.get(userId)
    if (!list) area.notices.set(userId, (list = []))
    return list
  }
  return pushNotice(state, body, listOf)
}

function findUser(state: StandinState, body: Record<string, unknown>) {
  return state.users.find((u) => u.phone === body.phone || u.id === body.userId || u.imUserId === body.imUserId) ?? null
}

function pushNotice(state: StandinState, body: Record<string, unknown>, listOf: (userId: string) => Notice[]): Notice {
  const user = findUser(state, body)
  if (!user) throw new Error('unknown user')
  const str = (value: unknown, fallback = '') => (typeof value === 'string' ? value : fallback)
  const added = notice(
    {
      domain: str(body.domain, 'ORDER').toUpperCase(),
      receiverRole: str(body.receiverRole, 'BUYER').toUpperCase(),
      bizType: str(body.bizType).toUpperCase(),
      bizId: str(body.targetId),
      bizNo: str(body.bizNo),
      title: str(body.title, '平台通知'),
      content: str(body.content),
      targetType: str(body.targetType, 'ORDER_LIST').toUpperCase(),
      targetId: str(body.targetId),
      targetExtraJson: body.targetExtra && typeof body.targetExtra === 'object' ? JSON.stringify(body.targetExtra) : '',
      actionRequired: body.actionRequired === true,
    },
    0,
  )
  listOf(user.id).unshift(added)
  const world = state.services.get('chatWorld') as { injectMessage(input: Record<string, unknown>): unknown } | undefined
  const data = JSON.stringify({ schema: NOTICE_SCHEMA, title: added.title, content: added.content, targetType: added.targetType, bizType: added.bizType, noticeId: added.id })
  world?.injectMessage({ from: NOTICE_SENDER, to: user.imUserId, type: 'TIMCustomElem', payload: { data, description: added.title, extension: '' } })
  return added
}
