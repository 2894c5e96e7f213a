// The community area's endpoints (the platform announcements have their own file): the feed of moments with
// likes, threaded comments, favourites, interaction notices, restrictions and the unread summary; the
// directory of community groups over the chat world's groups; and controls for tests (restrict a user,
// let one demo account like or comment a moment of the other, fail the n-th upload, a long feed for the
// benchmark). Everything returns to its seed with the shared reset.
import { ApiPath } from '../../ui/core/apiPath'
import { Reply, fail, ok, page, type RouteContext, type StandinApi } from '../api'
import { avatarSvg } from '../market/pictures'
import { GAMES, communityNameOf, pictureSvg, seedCommunity, type CommunityWorld, type SeedComment, type SeedMoment } from '../community/seed'
import type { WorldGroup } from '../chat/world'
import { COMMUNITY_DIRECTORY } from '../chat/seed'

interface Restriction {
  code: string
  label: string
  reason: string
  expireTime: string | null
}

const LABELS: Record<string, string> = { POST: '发布动态', COMMENT: '评论', LIKE: '点赞' }

function pageArgs(ctx: RouteContext, size = 20): { pageNum: number; pageSize: number } {
  const pageNum = Math.max(1, Number(ctx.query.get('pageNum') ?? 1) || 1)
  const pageSize = Math.max(1, Math.min(100, Number(ctx.query.get('pageSize') ?? size) || size))
  return { pageNum, pageSize }
}

function slice<T>(rows: T[], args: { pageNum: number; pageSize: number }): T[] {
  return rows.slice((args.pageNum - 1) * args.pageSize, args.pageNum * args.pageSize)
}

export function register(api: StandinApi): void {
  const { state } = api
  // ---- Moments ----

  let world: CommunityWorld | null = null
  let origin = api.origin()
  const restrictions = new Map<string, Restriction[]>()
  /** When each user last loaded a feed's first page, per game ("" for all). */
  const feedSeen = new Map<string, number>()
  /** When each user last cleared the followed users' news. */
  const summaryRead = new Map<string, number>()
  const uploadGate = { countdown: 0 }

  const community = (): CommunityWorld => {
    world ??= seedCommunity(state, origin || api.origin())
    return world
  }
  state.onReset('community', () => {
    world = null
    restrictions.clear()
    feedSeen.clear()
    summaryRead.clear()
    uploadGate.countdown = 0
  })
  state.services.set('uploadGate', () => {
    if (uploadGate.countdown <= 0) return null
    uploadGate.countdown -= 1
    return uploadGate.countdown === 0 ? '存储服务繁忙' : null
  })

  const me = (ctx: RouteContext) => {
    if (ctx.origin) origin = ctx.origin
    return (ctx.user as { id: string }).id
  }
  const bodyOf = (ctx: RouteContext) => (ctx.body && typeof ctx.body === 'object' ? (ctx.body as Record<string, unknown>) : {})
  const userIdOf = (account: unknown, fallback: string) => state.findUserByAccount(String(account ?? fallback))?.id ?? ''
  const providers = () => (state.areas.get('home') as { providers?: Set<string> } | undefined)?.providers ?? new Set<string>()
  const follows = (from: string, to: string) => (state.areas.get('social') as { follows?: Map<string, unknown> } | undefined)?.follows?.has(`${from}>${to}`) ?? false

  function author(userId: string) {
    const user = state.users.find((candidate) => candidate.id === userId)
    const index = [...userId].reduce((sum, c) => sum + c.charCodeAt(0), 0)
    return {
      userName: communityNameOf(state, userId),
      userPublicId: user ? user.username : `peer_${userId.slice(-4)}`,
      userAvatarUrl: user?.avatar || `${origin}/standin-community/avatars/${index % 8}.svg`,
    }
  }

  const commentsOf = (momentId: string) => community().comments.filter((item) => item.momentId === momentId)
  const rootIds = (momentId: string) => new Set(commentsOf(momentId).filter((item) => !item.replyCommentId).map((item) => item.id))
  /** Top-level comments, and replies whose root is gone, which the page lists as roots. */
  const topLevel = (momentId: string) => {
    const roots = rootIds(momentId)
    return commentsOf(momentId).filter((item) => !item.replyCommentId || !roots.has(item.rootId))
  }
  const repliesOf = (rootId: string) => community().comments.filter((item) => item.replyCommentId && item.rootId === rootId && item.id !== rootId)

  function commentRecord(item: SeedComment, viewer: string) {
    const who = author(item.userId)
    const replied = item.replyCommentId ? community().comments.find((other) => other.id === item.replyCommentId) : undefined
    return {
      id: item.id,
      userId: item.userId,
      publicUserId: who.userPublicId,
      name: who.userName,
      avatarUrl: who.userAvatarUrl,
      replyUserId: item.replyUserId,
      replyName: item.replyUserId && replied ? communityNameOf(state, item.replyUserId) : '',
      replyCommentId: item.replyCommentId,
      rootId: item.rootId,
      content: item.content,
      createTime: item.createTime,
      likeCount: item.likes.size,
      likeStatus: item.likes.has(viewer),
      replyCount: item.replyCommentId ? 0 : repliesOf(item.id).length,
    }
  }

  function momentRecord(moment: SeedMoment, viewer: string, withComments = false) {
    const comments = commentsOf(moment.id)
    const record: Record<string, unknown> = {
      id: moment.id,
      userId: moment.userId,
      ...author(moment.userId),
      authorIsProvider: providers().has(moment.userId),
      authorServiceTypes: providers().has(moment.userId) ? ['companion', 'coaching'] : [],
      momentsType: moment.momentsType,
      content: moment.content,
      gameId: moment.gameId,
      mediaKind: moment.mediaKind,
      mediaCount: moment.media.length,
      media: moment.media.map((item, sort) => ({ mediaKind: item.kind, url: item.url, coverUrl: item.coverUrl ?? '', width: item.width ?? 0, height: item.height ?? 0, duration: item.duration ?? 0, sort })),
      locationName: moment.locationName,
      createTime: moment.createTime,
      likeStatus: moment.likes.has(viewer),
      favorited: (community().favorites.get(viewer) ?? []).includes(moment.id),
      commentCount: comments.length,
      rootCommentCount: topLevel(moment.id).length,
    }
    // Some answers leave the count out and list the likes instead, as the platform's older pages do.
    if (Number(moment.id) % 4 === 1) record.likes = [...moment.likes].map((userId) => ({ userId }))
    else record.likeCount = moment.likes.size
    if (withComments) {
      const shown: SeedComment[] = []
      for (const root of topLevel(moment.id).slice(0, 10)) {
        shown.push(root)
        if (!root.replyCommentId) shown.push(...repliesOf(root.id).slice(0, 2))
      }
      record.comments = shown.map((item) => commentRecord(item, viewer))
    }
    return record
  }

  const sorted = () => [...community().moments].sort((a, b) => b.createTime - a.createTime)
  const findMoment = (id: string) => community().moments.find((moment) => moment.id === id)
  const restricted = (userId: string, code: string) => (restrictions.get(userId) ?? []).find((item) => item.code === code)
  const gone = () => fail(500, '动态不存在或已删除')

  function addNotice(owner: string, from: string, momentsId: string, noticeType: 'LIKE' | 'COMMENT', commentContent = '') {
    if (owner === from) return
    const item = community()
    item.notices.unshift({ id: String(++item.nextId), userId: owner, fromUserId: from, momentsId, noticeType, commentContent, read: false, createTime: Date.now() })
  }

  function like(momentId: string, userId: string, on: boolean) {
    const moment = findMoment(momentId)
    if (!moment) return gone()
    if (on && !moment.likes.has(userId)) {
      moment.likes.add(userId)
      addNotice(moment.userId, userId, moment.id, 'LIKE')
    } else if (!on) moment.likes.delete(userId)
    return ok(null)
  }

  function addComment(momentId: string, userId: string, body: Record<string, unknown>) {
    const moment = findMoment(momentId)
    if (!moment) return gone()
    const limit = restricted(userId, 'COMMENT')
    if (limit) return fail(403, limit.reason || '你已被限制评论')
    const content = typeof body.content === 'string' ? body.content.trim() : ''
    if (!content) return fail(400, '评论内容不能为空')
    if ([...content].length > 800) return fail(400, '评论不能超过 800 字')
    const replyTo = body.replyCommentId ? community().comments.find((item) => item.id === String(body.replyCommentId)) : undefined
    if (body.replyCommentId && !replyTo) return fail(500, '回复的评论不存在')
    const id = String(++community().nextId)
    const item: SeedComment = {
      id,
      momentId,
      userId,
      replyUserId: replyTo ? replyTo.userId : '',
      replyCommentId: replyTo ? replyTo.id : '',
      rootId: replyTo ? replyTo.rootId : id,
      content,
      createTime: Date.now(),
      likes: new Set(),
    }
    community().comments.push(item)
    addNotice(moment.userId, userId, moment.id, 'COMMENT', content)
    return ok(commentRecord(item, userId))
  }

  api.route('GET', ApiPath.communityFeed, (ctx) => {
    const viewer = me(ctx)
    const gameId = (ctx.query.get('gameId') ?? '').trim()
    const args = pageArgs(ctx)
    const rows = sorted().filter((moment) => !gameId || moment.gameId === gameId)
    if (args.pageNum === 1) feedSeen.set(`${viewer}|${gameId}`, Date.now())
    return page(slice(rows, args).map((moment) => momentRecord(moment, viewer)), rows.length)
  }, { auth: true })

  api.route('GET', ApiPath.communityNewFeedCount, (ctx) => {
    const viewer = me(ctx)
    const gameId = (ctx.query.get('gameId') ?? '').trim()
    const since = feedSeen.get(`${viewer}|${gameId}`) ?? 0
    return ok(community().moments.filter((moment) => moment.userId !== viewer && moment.createTime > since && since > 0 && (!gameId || moment.gameId === gameId)).length)
  }, { auth: true })

  api.route('GET', ApiPath.communityUserPage, (ctx) => {
    const viewer = me(ctx)
    const userId = (ctx.query.get('userId') ?? '').trim() || viewer
    const rows = sorted().filter((moment) => moment.userId === userId)
    return page(slice(rows, pageArgs(ctx)).map((moment) => momentRecord(moment, viewer)), rows.length)
  }, { auth: true })

  api.route('GET', `${ApiPath.community}/:id`, (ctx) => {
    const moment = findMoment(ctx.params.id)
    return moment ? ok(momentRecord(moment, me(ctx), true)) : gone()
  }, { auth: true })

  api.route('POST', ApiPath.community, (ctx) => {
    const viewer = me(ctx)
    const limit = restricted(viewer, 'POST')
    if (limit) return fail(403, limit.reason || '你已被限制发布动态')
    const body = bodyOf(ctx)
    const content = typeof body.content === 'string' ? body.content.trim() : ''
    const gameId = typeof body.gameId === 'string' ? body.gameId.trim() : ''
    const mediaKind = String(body.mediaKind ?? '0')
    const media = Array.isArray(body.media) ? (body.media as Record<string, unknown>[]) : []
    if (!GAMES.includes(gameId) && !['104'].includes(gameId)) return fail(400, '请选择游戏')
    if (!content && media.length === 0) return fail(400, '动态内容不能为空')
    if ([...content].length > 2000) return fail(400, '动态内容不能超过 2000 字')
    if (mediaKind === '1' ? media.length > 9 : mediaKind === '2' ? media.length !== 1 : media.length > 0) return fail(400, '媒体数量不正确')
    const uploads = state.services.get('uploads') as Map<string, { fileName: string; contentType: string }> | undefined
    const url = (ossId: unknown) => `${origin}/standin-files/${encodeURIComponent(String(ossId))}/${encodeURIComponent(uploads?.get(String(ossId))?.fileName ?? 'media')}`
    if (media.some((item) => !uploads?.has(String(item.ossId)))) return fail(400, '媒体文件不存在')
    const moment: SeedMoment = {
      id: String(++community().nextId),
      userId: viewer,
      momentsType: String(body.momentsType ?? 'TEXT'),
      content,
      gameId,
      mediaKind,
      media: media.map((item) => ({ kind: mediaKind, url: url(item.ossId), coverUrl: item.coverOssId ? url(item.coverOssId) : '' })),
      createTime: Date.now(),
      likes: new Set(),
      locationName: '',
    }
    community().moments.push(moment)
    return ok(moment.id)
  }, { auth: true })

  api.route('DELETE', `${ApiPath.community}/:id`, (ctx) => {
    const moment = findMoment(ctx.params.id)
    if (!moment) return gone()
    if (moment.userId !== me(ctx)) return fail(403, '只能删除自己的动态')
    const item = community()
    item.moments = item.moments.filter((other) => other.id !== moment.id)
    item.comments = item.comments.filter((comment) => comment.momentId !== moment.id)
    return ok(null)
  }, { auth: true })

  api.route('GET', `${ApiPath.community}/:id/comments`, (ctx) => {
    if (!findMoment(ctx.params.id)) return gone()
    const rows = topLevel(ctx.params.id)
    return page(slice(rows, pageArgs(ctx, 10)).map((item) => commentRecord(item, me(ctx))), rows.length)
  }, { auth: true })

  api.route('GET', `${ApiPath.community}/comment/:id/replies`, (ctx) => {
    const rows = repliesOf(ctx.params.id)
    return page(slice(rows, pageArgs(ctx, 10)).map((item) => commentRecord(item, me(ctx))), rows.length)
  }, { auth: true })

  api.route('POST', `${ApiPath.community}/:id/comment`, (ctx) => addComment(ctx.params.id, me(ctx), bodyOf(ctx)), { auth: true })

  api.route('DELETE', `${ApiPath.community}/comment/:id`, (ctx) => {
    const item = community()
    const target = item.comments.find((comment) => comment.id === ctx.params.id)
    if (!target) return fail(500, '评论不存在或已删除')
    const moment = findMoment(target.momentId)
    if (target.userId !== me(ctx) && moment?.userId !== me(ctx)) return fail(403, '无权删除该评论')
    const removed = new Set([target.id])
    for (let grew = true; grew; ) {
      grew = false
      for (const comment of item.comments) {
        if (!removed.has(comment.id) && removed.has(comment.replyCommentId)) {
          removed.add(comment.id)
          grew = true
        }
      }
    }
    item.comments = item.comments.filter((comment) => !removed.has(comment.id))
    return ok(null)
  }, { auth: true })

  for (const on of [true, false]) {
    const verb = on ? 'like' : 'unlike'
    api.route('POST', `/app/community/:id/${verb}`, (ctx) => {
      const limit = on ? restricted(me(ctx), 'LIKE') : undefined
      return limit ? fail(403, limit.reason || '你已被限制点赞') : like(ctx.params.id, me(ctx), on)
    }, { auth: true })
    api.route('POST', `/app/community/comment/:id/${verb}`, (ctx) => {
      const comment = community().comments.find((item) => item.id === ctx.params.id)
      if (!comment) return fail(500, '评论不存在或已删除')
      if (on) comment.likes.add(me(ctx))
      else comment.likes.delete(me(ctx))
      return ok(null)
    }, { auth: true })
  }

  api.route('GET', ApiPath.communityMyPrivilege, (ctx) => {
    const items = restrictions.get(me(ctx)) ?? []
    return ok({ restricted: items.length > 0, items })
  }, { auth: true })

  function unreadUsers(viewer: string) {
    const since = summaryRead.get(viewer) ?? Date.now() - 12 * 3_600_000
    const ids = new Set(community().moments.filter((moment) => moment.createTime > since && moment.userId !== viewer && follows(viewer, moment.userId)).map((moment) => moment.userId))
    return [...ids]
  }

  api.route('GET', ApiPath.communityUnreadSummary, (ctx) => {
    const viewer = me(ctx)
    const users = unreadUsers(viewer)
    const unreadNoticeCount = community().notices.filter((item) => item.userId === viewer && !item.read).length
    return ok({
      unreadMomentsUserCount: users.length,
      unreadNoticeCount,
      topUnreadUsers: users.slice(0, 8).map((userId) => ({ userId, name: author(userId).userName, avatarUrl: author(userId).userAvatarUrl })),
    })
  }, { auth: true })

  api.route('POST', ApiPath.communityUnreadReadAll, (ctx) => {
    summaryRead.set(me(ctx), Date.now())
    return ok(null)
  }, { auth: true })

  api.route('GET', `${ApiPath.community}/favorite/page`, (ctx) => {
    const viewer = me(ctx)
    const rows = (community().favorites.get(viewer) ?? []).map(findMoment).filter((moment): moment is SeedMoment => Boolean(moment)).reverse()
    return page(slice(rows, pageArgs(ctx)).map((moment) => momentRecord(moment, viewer)), rows.length)
  }, { auth: true })

  api.route('POST', `${ApiPath.community}/favorite/:id`, (ctx) => {
    if (!findMoment(ctx.params.id)) return gone()
    const list = community().favorites.get(me(ctx)) ?? []
    if (!list.includes(ctx.params.id)) list.push(ctx.params.id)
    community().favorites.set(me(ctx), list)
    return ok(null)
  }, { auth: true })

  api.route('DELETE', `${ApiPath.community}/favorite/:id`, (ctx) => {
    const list = community().favorites.get(me(ctx)) ?? []
    community().favorites.set(me(ctx), list.filter((id) => id !== ctx.params.id))
    return ok(null)
  }, { auth: true })

  // ---- Notices ----

  const noticesOf = (userId: string) => community().notices.filter((item) => item.userId === userId).sort((a, b) => b.createTime - a.createTime)

  api.route('GET', `${ApiPath.community}/notice/page`, (ctx) => {
    const rows = noticesOf(me(ctx))
    return page(
      slice(rows, pageArgs(ctx)).map((item) => ({
        id: item.id,
        fromUserId: item.fromUserId,
        fromName: author(item.fromUserId).userName,
        fromAvatarUrl: author(item.fromUserId).userAvatarUrl,
        momentsId: item.momentsId,
        noticeType: item.noticeType,
        commentContent: item.commentContent,
        readFlag: item.read ? '1' : '0',
        createTime: item.createTime,
      })),
      rows.length,
    )
  }, { auth: true })

  api.route('POST', `${ApiPath.community}/notice/:id/read`, (ctx) => {
    const item = noticesOf(me(ctx)).find((notice) => notice.id === ctx.params.id)
    if (!item) return fail(500, '通知不存在')
    item.read = true
    return ok(null)
  }, { auth: true })

  api.route('POST', `${ApiPath.community}/notice/read`, (ctx) => {
    if (!Array.isArray(ctx.body)) return fail(400, '请选择要标记的通知')
    const ids = new Set((ctx.body as unknown[]).map((id) => String(id)))
    let marked = 0
    for (const item of noticesOf(me(ctx))) {
      if (ids.has(item.id) && !item.read) {
        item.read = true
        marked += 1
      }
    }
    return ok(marked)
  }, { auth: true })

  state.services.set('communityUnreadCounts', (userId: string) => {
    const unread = noticesOf(userId).filter((item) => !item.read)
    const since = feedSeen.get(`${userId}|`) ?? 0
    return {
      counts: { like: unread.filter((item) => item.noticeType === 'LIKE').length, comment: unread.filter((item) => item.noticeType !== 'LIKE').length },
      unreadMomentsUserCount: unreadUsers(userId).length,
      newFeedPostCount: since > 0 ? community().moments.filter((moment) => moment.userId !== userId && moment.createTime > since).length : 0,
    }
  })

  // ---- Community group directory ----

  const chatWorld = () => {
    const chat = state.services.get('chatWorld') as { groups: Map<string, WorldGroup>; ensureSeeded(): void } | undefined
    chat?.ensureSeeded()
    return chat
  }
  const gameNames: Record<string, string> = { '101': '星陨战场', '102': '雾谷传说', '103': '钢铁车道', '104': '口袋农场' }
  const gameOfGroup = (groupID: string) => COMMUNITY_DIRECTORY.find((entry) => entry.groupID === groupID)?.gameId ?? '101'
  const directory = () => [...(chatWorld()?.groups.values() ?? [])].filter((group) => group.type === 'Community')

  api.route('GET', ApiPath.appGroupCommunity, (ctx) => {
    const gameId = (ctx.query.get('gameId') ?? '').trim()
    const rows = directory().filter((group) => !gameId || gameOfGroup(group.groupID) === gameId)
    const registry = state.areas.get('groups') as { numbers?: Map<string, string> } | undefined
    return page(
      slice(rows, pageArgs(ctx)).map((group) => {
        const game = gameOfGroup(group.groupID)
        return {
          groupNo: registry?.numbers?.get(group.groupID) ?? group.groupID,
          imGroupId: group.groupID,
          groupName: group.name,
          introduction: group.introduction ?? '',
          faceUrl: group.avatar ?? '',
          gameId: game,
          gameName: gameNames[game] ?? '',
          gameIconUrl: `${origin}/standin-market/games/${game}.svg`,
          memberCount: group.members.size,
        }
      }),
      rows.length,
    )
  }, { auth: true })

  api.route('GET', ApiPath.appGroupCommunityGames, (ctx) => {
    me(ctx)
    const counts = new Map<string, number>()
    for (const group of directory()) counts.set(gameOfGroup(group.groupID), (counts.get(gameOfGroup(group.groupID)) ?? 0) + 1)
    return ok([...counts].sort().map(([gameId, groupCount]) => ({ gameId, gameName: gameNames[gameId] ?? '', iconUrl: `${origin}/standin-market/games/${gameId}.svg`, groupCount })))
  }, { auth: true })

  // ---- Pictures ----

  api.route('GET', '/standin-community/pictures/:name', (ctx) => {
    const n = Number.parseInt(ctx.params.name, 10)
    if (!Number.isFinite(n)) return new Reply(404, 'not found', { 'Content-Type': 'text/plain' })
    return new Reply(200, pictureSvg(n), { 'Content-Type': 'image/svg+xml', 'Cache-Control': 'max-age=3600' })
  })
  api.route('GET', '/standin-community/avatars/:name', (ctx) => {
    const n = Number.parseInt(ctx.params.name, 10)
    return new Reply(200, avatarSvg(Number.isFinite(n) ? n : 0), { 'Content-Type': 'image/svg+xml', 'Cache-Control': 'max-age=3600' })
  })

  // ---- Controls ----

  /** {phone, codes? (default ["POST"]), reason?, expireTime?}; {phone, clear: true} lifts them. */
  api.control('community-restrict', (body) => {
    const userId = userIdOf(body.phone ?? body.userId, '13800000001')
    if (!userId) throw new Error('unknown account')
    if (body.clear === true) {
      restrictions.delete(userId)
      return []
    }
    const codes = Array.isArray(body.codes) ? body.codes.map((code) => String(code).toUpperCase()) : ['POST']
    const items = codes.map((code) => ({ code, label: LABELS[code] ?? code, reason: String(body.reason ?? '多次发布违规内容'), expireTime: typeof body.expireTime === 'string' ? body.expireTime : null }))
    restrictions.set(userId, items)
    return items
  })

  /** {from? (phone, default 13800000002), owner? (default 13800000001), action "like" | "comment", content?}: acts on the owner's latest moment. */
  api.control('community-interact', (body) => {
    const from = userIdOf(body.from, '13800000002')
    const owner = userIdOf(body.owner, '13800000001')
    const moment = sorted().find((item) => item.userId === owner)
    if (!from || !moment) throw new Error('no moment to act on')
    if (body.action === 'comment') addComment(moment.id, from, { content: String(body.content ?? '写得真好') })
    else {
      moment.likes.delete(from)
      like(moment.id, from, true)
    }
    return { momentId: moment.id }
  })

  /** {n}: the n-th upload from now fails (1: the next one); {n: 0} lets every upload through. */
  api.control('community-upload-fail', (body) => {
    uploadGate.countdown = Math.max(0, Math.trunc(Number(body.n) || 0))
    return uploadGate.countdown
  })

  /** {count}: the feed holds that many generated moments (the scrolling benchmark). */
  api.control('community-feed-size', (body) => {
    const count = Math.max(1, Math.min(5000, Math.trunc(Number(body.count) || 1000)))
    const item = community()
    const authors = [...new Set(item.moments.map((moment) => moment.userId))]
    const now = Date.now()
    item.moments = Array.from({ length: count }, (_, i) => ({
      id: String(90_000_000 + count - i),
      userId: authors[i % authors.length],
      momentsType: i % 3 === 0 ? 'TEXT_IMAGE' : 'TEXT',
      content: `第 ${i + 1} 条动态：${'开黑上分，'.repeat(1 + (i % 6))}`,
      gameId: GAMES[i % GAMES.length],
      mediaKind: i % 3 === 0 ? '1' : '0',
      media: i % 3 === 0 ? Array.from({ length: 1 + (i % 4) }, (_, k) => ({ kind: '1', url: `${origin}/standin-community/pictures/${(i + k) % 50}.svg` })) : [],
      createTime: now - i * 60_000,
      likes: new Set(),
      locationName: '',
    }))
    return count
  })

  /** The moments of an account (newest first), for tests. */
  api.control('community-moments', (body) => {
    const userId = body.phone ? userIdOf(body.phone, '') : ''
    return sorted()
      .filter((moment) => !userId || moment.userId === userId)
      .map((moment) => ({ id: moment.id, content: moment.content, mediaKind: moment.mediaKind, media: moment.media.length, likes: moment.likes.size }))
  })
}
