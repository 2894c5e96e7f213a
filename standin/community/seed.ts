// The community's demo world: about forty moments over three games (text, one to nine pictures, a video),
// nested comments with one reply whose root was deleted, interaction notices for both demo accounts (one
// with an id that is not all digits), likes and favourites. Pictures are drawn here as small SVGs.
import { PEERS } from '../chat/seed'
import type { StandinState } from '../state'

export interface SeedComment {
  id: string
  momentId: string
  userId: string
  replyUserId: string
  replyCommentId: string
  rootId: string
  content: string
  createTime: number
  likes: Set<string>
}

export interface SeedMoment {
  id: string
  userId: string
  momentsType: string
  content: string
  gameId: string
  mediaKind: string
  media: { kind: string; url: string; coverUrl?: string; width?: number; height?: number; duration?: number }[]
  createTime: number
  likes: Set<string>
  locationName: string
}

export interface SeedNotice {
  id: string
  userId: string
  fromUserId: string
  momentsId: string
  noticeType: 'LIKE' | 'COMMENT'
  commentContent: string
  read: boolean
  createTime: number
}

export interface CommunityWorld {
  moments: SeedMoment[]
  comments: SeedComment[]
  notices: SeedNotice[]
  favorites: Map<string, string[]>
  nextId: number
}

export const GAMES = ['101', '102', '103']
const MINUTE = 60_000
const HOUR = 60 * MINUTE
const DAY = 24 * HOUR

const TEXTS = [
  '今晚八点开黑，缺一个辅助，来的扣 1',
  '新赛季上分心得：先练好两个位置，再去冲分',
  '雾谷传说的新地图太好看了，截图分享一下',
  '钢铁车道周末车队赛，有没有一起报名的',
  '星陨战场终于上王者了，感谢一路带飞的队友',
  '求推荐一个耐心的教练，想系统学一下运营',
  '今天连胜八把，状态拉满',
  '分享一下我的出装思路，欢迎讨论',
  '夜猫子开黑群招人，凌晨也在线',
  '第一次写攻略，写得不好请多包涵',
]

export function pictureSvg(index: number): string {
  const hue = (index * 53) % 360
  return `<svg xmlns="http://www.w3.org/2000/svg" width="480" height="360" viewBox="0 0 480 360"><defs><linearGradient id="g" x1="0" y1="0" x2="1" y2="1"><stop offset="0" stop-color="hsl(${hue},65%,58%)"/><stop offset="1" stop-color="hsl(${(hue + 60) % 360},70%,40%)"/></linearGradient></defs><rect width="480" height="360" fill="url(#g)"/><g fill="#fff" fill-opacity=".18"><circle cx="380" cy="80" r="110"/><rect x="60" y="190" width="180" height="120" rx="24"/></g><text x="240" y="200" font-size="64" font-family="sans-serif" font-weight="700" text-anchor="middle" fill="#fff" fill-opacity=".85">${index}</text></svg>`
}

export function seedCommunity(state: StandinState, origin: string, now = Date.now()): CommunityWorld {
  const demo1 = state.findUserByAccount('13800000001')?.id ?? '1790000000000000001'
  const demo2 = state.findUserByAccount('13800000002')?.id ?? '1790000000000000002'
  const others: string[] = PEERS.map((peer) => peer[0])
  const authors = [demo1, demo2, ...others]
  const picture = (n: number) => `${origin}/standin-community/pictures/${n}.svg`
  const moments: SeedMoment[] = []
  for (let i = 0; i < 40; i += 1) {
    const id = String(88_000_100 - i)
    const userId = authors[i % authors.length]
    const pictures = i % 5 === 1 ? (i % 9) + 1 : i % 5 === 3 ? 1 : 0
    const video = i === 2 || i === 17
    const media = video
      ? [{ kind: '2', url: `${origin}/standin-files/media/h264.mp4`, coverUrl: i === 2 ? picture(90) : '', width: 640, height: 360, duration: 4 }]
      : Array.from({ length: pictures }, (_, k) => ({ kind: '1', url: picture(i * 10 + k), width: 480, height: 360 }))
    const text = i % 7 === 6 ? '' : TEXTS[i % TEXTS.length]
    const kind = video ? '2' : media.length > 0 ? '1' : '0'
    const type = video ? (text ? 'TEXT_VIDEO' : 'VIDEO') : media.length > 0 ? (text ? 'TEXT_IMAGE' : 'IMAGE') : 'TEXT'
    moments.push({
      id,
      userId,
      momentsType: type,
      content: text || (media.length === 0 ? '打卡' : ''),
      gameId: GAMES[i % GAMES.length],
      mediaKind: kind,
      media,
      createTime: now - (i * 5 + 3) * HOUR - i * MINUTE,
      likes: new Set(i % 3 === 0 ? [demo2] : []),
      locationName: i % 4 === 0 ? '杭州' : '',
    })
  }
  // HTML in a moment is text, never markup.
  moments[5].content = '<b>粗体</b> 和 <img src=x onerror=alert(1)> 都只是文字'

  // Comments on the first moment of demo 1: roots with nested replies, and a reply whose root was deleted.
  const target = moments[0]
  const comments: SeedComment[] = []
  let commentId = 66_000_000
  const comment = (userId: string, content: string, at: number, reply?: SeedComment, root?: string): SeedComment => {
    const item: SeedComment = {
      id: String(++commentId),
      momentId: target.id,
      userId,
      replyUserId: reply?.userId ?? '',
      replyCommentId: reply?.id ?? '',
      rootId: root ?? reply?.rootId ?? '',
      content,
      createTime: now - at,
      likes: new Set(),
    }
    if (!item.rootId) item.rootId = item.id
    comments.push(item)
    return item
  }
  const first = comment(demo2, '算我一个，辅助位', 2 * HOUR)
  const answer = comment(demo1, '好，八点房间见', 110 * MINUTE, first)
  comment(others[0], '我也来凑个热闹', 100 * MINUTE, answer)
  comment(others[1], '带我一个，打野', 90 * MINUTE)
  const orphan = comment(others[2], '原评论已删除，但这条回复还在', 80 * MINUTE, undefined, '65999999')
  orphan.replyCommentId = '65999999'
  for (let k = 0; k < 3; k += 1) comment(k % 2 === 0 ? demo2 : demo1, `第 ${k + 1} 楼`, (70 - k) * MINUTE)

  const notices: SeedNotice[] = []
  let noticeId = 55_000_000
  const notice = (userId: string, fromUserId: string, momentsId: string, noticeType: 'LIKE' | 'COMMENT', commentContent: string, read: boolean, at: number, id?: string) =>
    notices.push({ id: id ?? String(++noticeId), userId, fromUserId, momentsId, noticeType, commentContent, read, createTime: now - at })
  const ofDemo1 = moments.filter((moment) => moment.userId === demo1)
  const ofDemo2 = moments.filter((moment) => moment.userId === demo2)
  notice(demo1, demo2, ofDemo1[0].id, 'COMMENT', '算我一个，辅助位', false, 2 * HOUR)
  notice(demo1, others[0], ofDemo1[1].id, 'LIKE', '', false, 5 * HOUR)
  notice(demo1, others[1], ofDemo1[0].id, 'LIKE', '', true, DAY)
  notice(demo1, others[2], ofDemo1[2].id, 'COMMENT', '写得真好', false, 2 * DAY, 'legacy-n1')
  notice(demo2, demo1, ofDemo2[0].id, 'LIKE', '', false, 3 * HOUR)
  notice(demo2, others[0], ofDemo2[1].id, 'COMMENT', '教练带带我', false, 6 * HOUR)
  notice(demo2, others[1], ofDemo2[0].id, 'LIKE', '', true, 2 * DAY)

  const favorites = new Map<string, string[]>([
    [demo1, [moments[1].id, moments[4].id]],
    [demo2, [moments[0].id, moments[3].id]],
  ])
  return { moments, comments, notices, favorites, nextId: 88_000_200 }
}

/** The shown name of a community user: the platform account's nickname, else the seeded peer's. */
export function communityNameOf(state: StandinState, userId: string): string {
  const user = state.users.find((candidate) => candidate.id === userId)
  if (user) return user.nickname
  return PEERS.find((peer) => peer[0] === userId)?.[1] ?? ''
}
