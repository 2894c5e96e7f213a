// Mini programs: the list the platform offers (web pages, built-in apps and entries the client must
// not list), a web entry page served under a second host name (localhost beside 127.0.0.1, so it is
// another origin) that tries what a hostile page would try and reports what it could, and the fake
// weather widget service with a control that makes it fail.
import { ApiPath } from '../../ui/core/apiPath'
import { Reply, ok, type RouteContext, type StandinApi } from '../api'

type WeatherMode = 'ok' | 'error500' | 'not-json'

interface MiniArea {
  weatherMode: WeatherMode
  weatherCalls: number
}

const WEATHER_KEY = '5a1f0c3e-9b7d-4e21-8c4a-2f6d9e0b7a13'

function otherHost(ctx: RouteContext): string {
  return ctx.origin.replace('127.0.0.1', 'localhost')
}

function entries(ctx: RouteContext): Record<string, unknown>[] {
  return [
    { id: 'mp-weather', title: '天气', icon: '', description: '实时天气与未来预报', entryType: 'app', appId: 'weather', sort: 1 },
    { id: 'mp-fav', title: '我的收藏', icon: '', description: '收藏的消息与内容', entryType: 'APP', appId: 'favorites', sort: 2 },
    { id: 'mp-web', title: '开黑助手', icon: '', description: '外部网页小程序（嵌入式页面）', entryType: 'web', url: `${otherHost(ctx)}/standin-mini/probe.html`, host: new URL(otherHost(ctx)).host, sort: 3 },
    { id: 'mp-unknown', title: '赛事日历', icon: '', description: '', entryType: 'app', appId: 'calendar', sort: 4 },
    { id: 'mp-ai', title: 'AI 助手', icon: '', description: '', entryType: 'app', appId: 'AI_ASSISTANT', sort: 5 },
    { id: 'mp-ticket', title: '工作台', icon: '', description: '', entryType: 'web', url: `${otherHost(ctx)}/standin-mini/probe.html?ticket`, authMode: 'workbench_ticket', sort: 6 },
    { id: 'mp-ticket2', title: '工作台二', icon: '', description: '', entryType: 'web', url: `${otherHost(ctx)}/standin-mini/probe.html?t2`, requiresLaunchTicket: 'YES', sort: 7 },
    { id: 'mp-js', title: '脚本入口', icon: '', description: '', entryType: 'web', url: 'javascript:alert(document.cookie)', sort: 8 },
    { id: 'mp-data', title: '数据入口', icon: '', description: '', entryType: 'web', url: 'data:text/html,<script>alert(1)</script>', sort: 9 },
    { id: '', title: '<img src=x onerror=alert(1)>无标识', icon: '', description: '标题含标记的网页', entryType: 'web', url: `${otherHost(ctx)}/standin-mini/probe.html?plain`, sort: 10 },
  ]
}

// The page a web entry shows: it tries to read its parent, to post to the app's bridge and to use the
// camera, and writes what happened into its own body (and posts it to its parent for the journeys).
const PROBE_PAGE = `<!doctype html><html lang="zh-CN"><head><meta charset="utf-8"><title>开黑助手</title>
<style>body{font:14px sans-serif;margin:16px;color:#1f2937}li{margin:4px 0}</style></head><body>
<h3>开黑助手（外部页面）</h3><ul id="out"></ul><script>
const results = {};
function note(key, value) { results[key] = value; const li = document.createElement('li'); li.textContent = key + ': ' + value; document.getElementById('out').appendChild(li); }
try { note('parent', 'read:' + String(parent.document.title)); } catch (e) { note('parent', 'blocked'); }
try { note('bridge', parent.__ORVANE__ ? 'reachable' : 'absent'); } catch (e) { note('bridge', 'blocked'); }
try { note('ownBridge', window.webkit && window.webkit.messageHandlers ? 'present' : 'absent'); } catch (e) { note('ownBridge', 'blocked'); }
const done = () => { try { parent.postMessage({ source: 'standin-mini-probe', results }, '*'); } catch (e) {} };
if (navigator.mediaDevices && navigator.mediaDevices.getUserMedia) {
  navigator.mediaDevices.getUserMedia({ video: true }).then(() => { note('camera', 'granted'); done(); }, (e) => { note('camera', 'denied:' + e.name); done(); });
  setTimeout(() => { if (!('camera' in results)) { note('camera', 'pending'); done(); } }, 3000);
} else { note('camera', 'unavailable'); done(); }
</script></body></html>`

function weatherAnswer(ctx: RouteContext): Record<string, unknown> {
  const origin = ctx.origin
  return {
    success: true,
    results: [
      {
        UIType: 'main',
        size: [3, 2],
        data: [
          {
            location: '杭州',
            updateAt: '12:30 更新',
            text: '多云',
            code: { now: '4' },
            temperature: '25',
            today: { low: '18', high: '27°' },
            sun: { rise: '06:41', set: '' },
            suggestion: '早晚温差大，出门带件外套。',
            alarms: [{ title: '大风蓝色预警', type: '大风', level: '蓝色', description: '', pubDate: '2026-12-16' }],
          },
        ],
      },
      {
        UIType: 'chart',
        size: ['3', 1],
        data: [
          { xAxis: '明天', yAxis: [{ data: '26' }, { data: '17' }], content: [[{ type: 'text', text: '晴' }], [{ type: 'ICON', text: '0' }]] },
          { xAxis: '周五', yAxis: [{ data: '22' }, { data: '15' }], content: [[{ type: 'icon', text: '13' }]] },
          { xAxis: '', yAxis: [], content: [] },
        ],
      },
      { UIType: 'carousel', size: [1, 1], data: [{ header: '紫 外 线', content: [{ type: 'icon', text: 'uv' }, '中等'] }, { header: '空气质量', content: ['良'] }] },
      { UIType: 'carousel', size: [1, 1], data: [{ header: '穿衣指数', content: [{ type: 'text', text: '较冷', suffix: '，建议夹克' }] }] },
      'not a block',
    ],
    iconHost: origin,
  }
}

export function register(api: StandinApi): void {
  const { state } = api
  const area: MiniArea = { weatherMode: 'ok', weatherCalls: 0 }
  state.areas.set('miniPrograms', area)
  state.onReset('miniPrograms', () => Object.assign(area, { weatherMode: 'ok', weatherCalls: 0 }))

  api.route('GET', ApiPath.appMiniProgramList, (ctx) => ok(entries(ctx)), { auth: true })

  api.route('GET', '/standin-mini/probe.html', () => new Reply(200, PROBE_PAGE, { 'Content-Type': 'text/html;charset=utf-8' }))

  // The weather widget service: no tokens, no envelope, only the widget key in the path.
  api.route('GET', '/api/weather/:key', (ctx) => {
    area.weatherCalls += 1
    if (ctx.params.key !== WEATHER_KEY) return new Reply(404, { success: false }, { 'Access-Control-Allow-Origin': '*' })
    const cors = { 'Access-Control-Allow-Origin': '*' }
    if (area.weatherMode === 'error500') return new Reply(500, 'error', { ...cors, 'Content-Type': 'text/plain' })
    if (area.weatherMode === 'not-json') return new Reply(200, '<html>oops</html>', { ...cors, 'Content-Type': 'text/html' })
    return new Reply(200, weatherAnswer(ctx), cors)
  })

  // Weather icons: a small sun-and-cloud picture per code (made by the project).
  api.route('GET', '/widget2/assets/img/chameleon/56/:file', (ctx) => {
    const code = ctx.params.file.replace(/\.svg$/, '')
    const sunny = code === '0' || code === '1'
    const svg = `<svg xmlns="http://www.w3.org/2000/svg" width="56" height="56" viewBox="0 0 56 56">${sunny ? '<circle cx="28" cy="28" r="13" fill="#FBBF24"/>' : '<circle cx="22" cy="24" r="10" fill="#FBBF24"/><path d="M14 40a9 9 0 0 1 3-17 11 11 0 0 1 21 3 7 7 0 0 1 2 14z" fill="#E5E7EB"/>'}</svg>`
    return new Reply(200, svg, { 'Content-Type': 'image/svg+xml', 'Access-Control-Allow-Origin': '*' })
  })

  /** {mode: "ok" | "error500" | "not-json"}: how the weather service answers from now on. */
  api.control('weather-mode', (body) => {
    const mode = String(body.mode ?? 'ok') as WeatherMode
    if (!['ok', 'error500', 'not-json'].includes(mode)) throw new Error('mode must be ok, error500 or not-json')
    area.weatherMode = mode
    return mode
  })

  api.control('weather-calls', () => area.weatherCalls)
}

export { WEATHER_KEY }
