// The community area's endpoints. So far the platform announcements of the desktop: the list the
// conversation list's tile reads, seeded with a few notices and reset with the shared reset.
import { ok, type StandinApi } from '../api'

interface Announcement {
  id: string
  title: string
  content: string
  platform: string
  publishTime: string
}

function seed(): Announcement[] {
  const day = (offset: number) => new Date(Date.now() - offset * 86_400_000).toISOString().slice(0, 19).replace('T', ' ')
  return [
    { id: '3001', title: '周末双倍积分活动开启', content: '<p>本周末下单即可获得双倍成长积分。</p>', platform: 'desktop', publishTime: day(0) },
    { id: '3002', title: '桌面端新版本已发布', content: '<p>会话列表与消息浏览更流畅。</p>', platform: 'desktop', publishTime: day(2) },
    { id: '3003', title: '平台服务规范更新', content: '<p>请文明交流，共同维护社区环境。</p>', platform: 'desktop', publishTime: day(6) },
  ]
}

export function register(api: StandinApi): void {
  const { state } = api
  const announcements = seed()
  state.areas.set('announcements', announcements)
  state.onReset('announcements', () => announcements.splice(0, announcements.length, ...seed()))

  api.route(
    'GET',
    '/app/announcement/list',
    (ctx) => {
      const platform = (ctx.query.get('platform') ?? '').trim()
      const rows = announcements.filter((item) => !platform || item.platform === platform)
      return ok(rows)
    },
    { auth: true },
  )

  /** {title, content?}: publishes one more announcement at the top of the list. */
  api.control('announcement-publish', (body) => {
    const item: Announcement = {
      id: String(4000 + announcements.length),
      title: String(body.title ?? '新公告'),
      content: String(body.content ?? ''),
      platform: 'desktop',
      publishTime: new Date().toISOString().slice(0, 19).replace('T', ' '),
    }
    announcements.unshift(item)
    return item
  })
}
