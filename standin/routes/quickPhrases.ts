// Quick phrases: the panel of a conversation (an order-service account gets its staff role and the
// plain user role, any other account only the plain role), the variables known for the conversation,
// and each user's personal phrases per role with pictures from the ordinary upload.
import { ApiPath } from '../../ui/core/apiPath'
import { fail, ok, rawInt, type RouteContext, type StandinApi } from '../api'
import type { StandinUser } from '../state'

interface Personal {
  id: string
  roleType: string
  content: string
  imageOssIds: string[]
  version: number
}

interface StoredUpload {
  ossId: string
  fileName: string
}

const PLATFORM: Record<string, Array<{ id: string; content: string; category: string }>> = {
  ORDER_SERVICE: [
    { id: '3790000000000000001', content: '{对方昵称}你好，我是平台客服，请问有什么可以帮您？', category: '接待' },
    { id: '3790000000000000002', content: '您的订单{订单号}已为您加急处理', category: '订单' },
    { id: '3790000000000000003', content: '感谢您的耐心等待，祝游戏愉快', category: '接待' },
  ],
  USER: [
    { id: '3790000000000000101', content: '{对方昵称}你好', category: '问候' },
    { id: '3790000000000000102', content: '今晚一起开黑吗？', category: '约玩' },
    { id: '3790000000000000103', content: '我是{我的昵称}，这局打{游戏}吗？', category: '约玩' },
  ],
}
const LABELS: Record<string, string> = { ORDER_SERVICE: '客服', USER: '我' }
const LIMIT = 50
const MAX_LENGTH = 500
const MAX_IMAGES = 3

export function register(api: StandinApi): void {
  const { state } = api
  let personal = new Map<string, Personal[]>()
  let nextId = 1
  state.areas.set('quickPhrases', personal)
  state.onReset('quickPhrases', () => {
    personal = new Map()
    nextId = 1
    state.areas.set('quickPhrases', personal)
  })
  const me = (ctx: RouteContext) => ctx.user as StandinUser
  const mine = (ctx: RouteContext) => {
    let list = personal.get(me(ctx).id)
    if (!list) {
      list = []
      personal.set(me(ctx).id, list)
    }
    return list
  }
  const rolesOf = (ctx: RouteContext): string[] => {
    const home = state.areas.get('home') as { roles?: Map<string, string[]> } | undefined
    const staff = home?.roles?.get(me(ctx).id) ?? []
    return staff.includes('ORDER_SERVICE') ? ['ORDER_SERVICE', 'USER'] : ['USER']
  }
  const uploadUrl = (ctx: RouteContext, ossId: string): string => {
    const uploads = state.services.get('uploads') as Map<string, StoredUpload> | undefined
    const upload = uploads?.get(ossId)
    return upload ? `${ctx.origin}/standin-files/${upload.ossId}/${encodeURIComponent(upload.fileName)}` : ''
  }
  const record = (ctx: RouteContext, phrase: Personal) => ({
    id: rawInt(phrase.id),
    content: phrase.content,
    version: phrase.version,
    imageOssIds: phrase.imageOssIds.map((id) => rawInt(id)),
    imageUrls: phrase.imageOssIds.map((id) => uploadUrl(ctx, id)),
  })
  const readBody = (ctx: RouteContext): { content: string; imageOssIds: string[] } | string => {
    const body = (ctx.body ?? {}) as Record<string, unknown>
    const content = typeof body.content === 'string' ? body.content.trim() : ''
    const ids = Array.isArray(body.imageOssIds) ? body.imageOssIds.map((id) => String(id).trim()).filter(Boolean) : []
    if (content.length > MAX_LENGTH) return `快捷语不能超过 ${MAX_LENGTH} 字`
    if (ids.length > MAX_IMAGES) return `每条快捷语最多 ${MAX_IMAGES} 张图片`
    if (!content && ids.length === 0) return '快捷语内容不能为空'
    if (ids.some((id) => !/^\d{1,24}$/.test(id) || id === '0' || !uploadUrl(ctx, id))) return '图片资源无效'
    return { content, imageOssIds: ids }
  }

  api.route('GET', ApiPath.quickPhrasePanel, (ctx) => {
    const type = (ctx.query.get('conversationType') ?? '').toUpperCase()
    const peerId = (ctx.query.get('peerId') ?? '').trim()
    if (!['C2C', 'GROUP'].includes(type) || !peerId) return fail(400, '会话参数无效')
    const variables: Record<string, string> = { 我的昵称: me(ctx).nickname }
    if (type === 'C2C') {
      const peer = state.users.find((user) => user.imUserId === peerId)
      if (peer) variables['对方昵称'] = peer.nickname
    }
    const roles = rolesOf(ctx).map((roleType) => ({
      roleType,
      label: LABELS[roleType],
      categories: [...new Set(PLATFORM[roleType].map((p) => p.category))],
      platform: PLATFORM[roleType].map((p) => ({ id: rawInt(p.id), content: p.content, category: p.category, imageOssIds: [], imageUrls: [] })),
      personal: mine(ctx)
        .filter((p) => p.roleType === roleType)
        .map((p) => record(ctx, p)),
    }))
    return ok({ roles, defaultRole: roles[0].roleType, variables, variableNames: ['对方昵称', '我的昵称', '订单号', '游戏'], personalLimit: LIMIT, maxLength: MAX_LENGTH, maxImages: MAX_IMAGES })
  }, { auth: true })

  api.route('POST', ApiPath.quickPhrasePersonal, (ctx) => {
    const roleType = String((ctx.body as Record<string, unknown> | undefined)?.roleType ?? '')
    if (!rolesOf(ctx).includes(roleType)) return fail(400, '身份无效')
    const body = readBody(ctx)
    if (typeof body === 'string') return fail(400, body)
    const list = mine(ctx)
    if (list.filter((p) => p.roleType === roleType).length >= LIMIT) return fail(400, `每个身份最多添加 ${LIMIT} 条`)
    const phrase: Personal = { id: String(4790000000000000000n + BigInt(nextId++)), roleType, ...body, version: 1 }
    list.push(phrase)
    return ok(record(ctx, phrase))
  }, { auth: true })

  api.route('PUT', ApiPath.quickPhrasePersonalSort, (ctx) => {
    const body = (ctx.body ?? {}) as Record<string, unknown>
    const roleType = String(body.roleType ?? '')
    const ids = Array.isArray(body.ids) ? body.ids.map(String) : []
    const list = mine(ctx)
    const ofRole = list.filter((p) => p.roleType === roleType)
    if (ids.length !== ofRole.length || !ofRole.every((p) => ids.includes(p.id))) return fail(400, '排序列表与快捷语不一致')
    const sorted = ids.map((id) => ofRole.find((p) => p.id === id) as Personal)
    personal.set(me(ctx).id, [...list.filter((p) => p.roleType !== roleType), ...sorted])
    return ok(null)
  }, { auth: true })

  api.route('PUT', `${ApiPath.quickPhrasePersonal}/:id`, (ctx) => {
    const phrase = mine(ctx).find((p) => p.id === ctx.params.id)
    if (!phrase) return fail(404, '快捷语不存在')
    const version = Number((ctx.body as Record<string, unknown> | undefined)?.version ?? 0)
    if (version !== phrase.version) return fail(409, '快捷语已在别处修改，请刷新后重试')
    const body = readBody(ctx)
    if (typeof body === 'string') return fail(400, body)
    Object.assign(phrase, body, { version: phrase.version + 1 })
    return ok(record(ctx, phrase))
  }, { auth: true })

  api.route('DELETE', `${ApiPath.quickPhrasePersonal}/:id`, (ctx) => {
    const list = mine(ctx)
    const at = list.findIndex((p) => p.id === ctx.params.id)
    if (at < 0) return fail(404, '快捷语不存在')
    list.splice(at, 1)
    return ok(null)
  }, { auth: true })

  /** {userId}: that user's personal phrases in order. */
  api.control('quick-phrases', (body) => (personal.get(String(body.userId ?? '')) ?? []).map((p) => ({ id: p.id, roleType: p.roleType, content: p.content, imageOssIds: p.imageOssIds })))
}
