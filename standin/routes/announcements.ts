// The platform announcements of the desktop: the list, the top banners, one announcement's page and the
// popup the platform picks. The seed carries the markup a careless client would run (a script, an
// event attribute, a javascript: link) next to ordinary rich text, pictures and a table. Covers and
// pictures are drawn here as small SVG pictures.
import { ApiPath } from '../../ui/core/apiPath'
import { fail, ok, Reply, type RouteContext, type StandinApi } from '../api'

interface Announcement {
  id: string
  title: string
  content: string
  platform: string
  publishTime: string
  /** The cover of a top banner ('' = none; a banner without a cover is not a banner). */
  cover?: string
  banner?: boolean
  popup?: boolean
}

const COVERS: Record<string, [string, string, string]> = {
  spring: ['#13987f', '#0f766e', '春季赛事'],
  night: ['#4f46e5', '#1e1b4b', '夜间陪玩'],
  map: ['#f59e0b', '#b45309', '活动地图'],
}

function coverSvg(name: string): string | null {
  const art = COVERS[name]
  if (!art) return null
  const [from, to, label] = art
  return `<svg xmlns="http://www.w3.org/2000/svg" width="640" height="240" viewBox="0 0 640 240"><defs><linearGradient id="g" x1="0" y1="0" x2="1" y2="1"><stop offset="0" stop-color="${from}"/><stop offset="1" stop-color="${to}"/></linearGradient></defs><rect width="640" height="240" fill="url(#g)"/><circle cx="540" cy="60" r="90" fill="#ffffff" opacity="0.12"/><circle cx="600" cy="200" r="60" fill="#ffffff" opacity="0.08"/><text x="40" y="140" font-family="sans-serif" font-size="44" font-weight="700" fill="#ffffff">${label}</text></svg>`
}

/** A server time text "2026-03-08 10:00:00" in the platform's zone (UTC+08:00), `hours` ago. */
function serverTimeAgo(hours: number): string {
  return new Date(Date.now() - hours * 3_600_000 + 8 * 3_600_000).toISOString().slice(0, 19).replace('T', ' ')
}

// Pictures in the HTML name the stand-in's own origin, filled in when an answer is made.
const ORIGIN = '{{origin}}'

function seed(): Announcement[] {
  const picture = `${ORIGIN}/standin-announcements/map.svg`
  return [
    {
      id: '3001',
      title: '星陨战场春季赛报名开启',
      content: `<h2>春季赛报名</h2><p>即日起至月底，完成 3 单陪练即可报名<b>星陨战场</b>春季赛。</p><p>详情见 <a href="https://orvane.test/events/spring">活动页</a>。</p>`,
      platform: 'desktop',
      publishTime: serverTimeAgo(1),
      cover: 'spring',
      banner: true,
    },
    {
      id: '3002',
      title: '夜间陪玩服务时段调整',
      content: '<p>夜间陪玩服务时段调整为 20:00 至次日 02:00。</p>',
      platform: 'desktop',
      publishTime: serverTimeAgo(26),
      cover: 'night',
      banner: true,
    },
    {
      id: '3003',
      title: '雾谷传说活动地图上线',
      // Meant as a banner, but published without a cover: it stays an ordinary list entry.
      content: '<p>雾谷传说新活动地图已上线，组队更方便。</p>',
      platform: 'desktop',
      publishTime: serverTimeAgo(50),
      cover: '',
      banner: true,
    },
    {
      id: '3004',
      title: '平台服务规范更新',
      content: [
        '<h2>服务规范更新</h2>',
        '<p>为维护良好的社区环境，平台更新了服务规范，请查看 <a href="https://orvane.test/rules">完整规范</a>。</p>',
        `<p><img src="${picture}" alt="活动地图"></p>`,
        // A picture that does not load: its error handler would run if it were kept.
        `<p><img src="${ORIGIN}/standin-announcements/missing.svg" alt="" onerror="document.title='onerror-ran'; parent.document.title='onerror-ran'"></p>`,
        '<table><tr><th>项目</th><th>调整</th></tr><tr><td>接单时长</td><td>每日不超过 12 小时</td></tr><tr><td>退款时效</td><td>24 小时内处理</td></tr></table>',
        `<script>document.title='script-ran'; parent.document.title='script-ran'</script>`,
        '<p><a href="javascript:parent.document.title=\'link-ran\'">不会被打开的链接</a></p>',
        '<blockquote>请文明交流，共同维护社区环境。</blockquote>',
        ...Array.from({ length: 8 }, (_, i) => `<p>第 ${i + 1} 条：服务过程中请遵守平台规则，保护双方隐私与权益。</p>`),
      ].join(''),
      platform: 'desktop',
      publishTime: serverTimeAgo(3),
    },
    {
      id: '3005',
      title: '钢铁车道周末双倍成长值',
      content: '<p>本周末在钢铁车道下单即可获得双倍成长值。</p><ul><li>周六全天</li><li>周日全天</li></ul>',
      platform: 'desktop',
      publishTime: serverTimeAgo(24 * 40),
    },
    {
      id: '3006',
      title: '桌面端新版本已发布',
      content: '<p>会话列表与消息浏览更流畅。</p>',
      platform: 'desktop',
      publishTime: serverTimeAgo(24 * 400),
    },
  ]
}

export function register(api: StandinApi): void {
  const { state } = api
  const announcements = seed()
  state.areas.set('announcements', announcements)
  state.onReset('announcements', () => announcements.splice(0, announcements.length, ...seed()))

  const html = (item: Announcement, ctx: RouteContext) => item.content.split(ORIGIN).join(ctx.origin)
  const forDesktop = (ctx: RouteContext) => {
    const platform = (ctx.query.get('platform') ?? '').trim()
    return announcements.filter((item) => !platform || item.platform === platform)
  }
  const summary = (item: Announcement) => ({ id: Number(item.id), title: item.title, publishTime: item.publishTime })

  api.route('GET', ApiPath.announcementList, (ctx) => ok(forDesktop(ctx).map(summary)), { auth: true })
  api.route(
    'GET',
    ApiPath.announcementBanner,
    (ctx) =>
      ok(
        forDesktop(ctx)
          .filter((item) => item.banner)
          .map((item) => ({ id: Number(item.id), title: item.title, coverUrl: item.cover ? `${ctx.origin}/standin-announcements/${item.cover}.svg` : '' })),
      ),
    { auth: true },
  )
  api.route(
    'GET',
    ApiPath.announcementPopup,
    (ctx) => {
      const item = forDesktop(ctx).find((entry) => entry.popup)
      return ok(item ? { ...summary(item), contentHtml: html(item, ctx) } : {})
    },
    { auth: true },
  )
  api.route(
    'GET',
    `${ApiPath.announcement}/:id`,
    (ctx) => {
      const item = forDesktop(ctx).find((entry) => entry.id === ctx.params.id)
      return item ? ok({ ...summary(item), contentHtml: html(item, ctx) }) : fail(404, '公告不存在')
    },
    { auth: true },
  )
  api.route('GET', '/standin-announcements/:file', (ctx) => {
    const svg = coverSvg((ctx.params.file ?? '').replace(/\.svg$/, ''))
    if (!svg) return new Reply(404, 'not found', { 'Content-Type': 'text/plain' })
    return new Reply(200, svg, { 'Content-Type': 'image/svg+xml', 'Access-Control-Allow-Origin': '*' })
  })

  /** {title, content?}: publishes one more announcement at the top of the list. */
  api.control('announcement-publish', (body) => {
    const item: Announcement = {
      id: String(4000 + announcements.length),
      title: String(body.title ?? '新公告'),
      content: String(body.content ?? ''),
      platform: 'desktop',
      publishTime: serverTimeAgo(0),
    }
    announcements.unshift(item)
    return item
  })
  /**
   * {id}: the platform picks that announcement as the popup (none is picked by default, so that the
   * popup does not stand over every signed-in journey); {id: ""} picks none again.
   */
  api.control('announcement-popup', (body) => {
    const id = String(body.id ?? '').trim()
    for (const item of announcements) item.popup = item.id === id
    return announcements.filter((item) => item.popup).map((item) => item.id)
  })
}
