// The weather mini program's data: one request to the weather widget service (no tokens, no envelope),
// its block-structured answer turned into a snapshot, kept for 120 s.
import { runtimeSecretConfig } from '@/core/runtimeConfig'
import { developmentBuild } from './embedPolicy'

export interface WeatherBlock {
  uiType: string
  data: Record<string, unknown>[]
  w: number
  h: number
}

export interface WeatherAlarm {
  title: string
  type: string
  level: string
  description: string
  pubDate: string
}

export interface WeatherNow {
  locationName: string
  updateAt: string
  text: string
  codeNow: string
  temperature: string
  todayLow: string
  todayHigh: string
  sunRise: string
  sunSet: string
  suggestion: string
  alarms: WeatherAlarm[]
}

export interface WeatherForecastDay {
  label: string
  high: string
  low: string
  iconCode: string
}

export interface WeatherIndex {
  header: string
  value: string
  iconCode: string
}

export interface WeatherSnapshot {
  blocks: WeatherBlock[]
  current: WeatherNow
  forecast: WeatherForecastDay[]
  indices: WeatherIndex[]
  fetchedAt: number
}

export const WEATHER_CACHE_MS = 120_000
const INDEX_WORDS = ['指数', '紫外线', '洗车', '穿衣', '感冒', '运动', '旅游']

type Plain = Record<string, unknown>

function isPlain(value: unknown): value is Plain {
  return value !== null && typeof value === 'object' && !Array.isArray(value)
}

/** Malformed fields read as empty. */
function str(value: unknown): string {
  return typeof value === 'string' || typeof value === 'number' ? String(value).trim() : ''
}

function sizeOf(value: unknown, fallback: number): number {
  if (typeof value === 'number' && Number.isFinite(value)) return Math.trunc(value)
  if (typeof value === 'string') {
    const parsed = Number.parseInt(value, 10)
    if (Number.isFinite(parsed)) return parsed
  }
  return fallback
}

export function readBlocks(results: unknown[]): WeatherBlock[] {
  return results.filter(isPlain).map((block) => {
    const size = Array.isArray(block.size) ? block.size : []
    return {
      uiType: str(block.UIType) || 'unknown',
      data: Array.isArray(block.data) ? block.data.filter(isPlain) : [],
      w: sizeOf(size[0], 3),
      h: sizeOf(size[1], 1),
    }
  })
}

export function readNow(blocks: WeatherBlock[]): WeatherNow {
  const main = blocks.find((block) => block.uiType.trim().toLowerCase() === 'main')?.data[0] ?? {}
  const code = isPlain(main.code) ? main.code : {}
  const today = isPlain(main.today) ? main.today : {}
  const sun = isPlain(main.sun) ? main.sun : {}
  return {
    locationName: str(main.location),
    updateAt: str(main.updateAt),
    text: str(main.text) || '未知',
    codeNow: str(code.now),
    temperature: str(main.temperature),
    todayLow: str(today.low),
    todayHigh: str(today.high),
    sunRise: str(sun.rise),
    sunSet: str(sun.set),
    suggestion: str(main.suggestion),
    alarms: (Array.isArray(main.alarms) ? main.alarms.filter(isPlain) : []).map((alarm) => ({
      title: str(alarm.title),
      type: str(alarm.type),
      level: str(alarm.level),
      description: str(alarm.description),
      pubDate: str(alarm.pubDate),
    })),
  }
}

function firstIcon(items: unknown[]): string {
  const icon = items.find((item) => isPlain(item) && str(item.type).toLowerCase() === 'icon')
  return isPlain(icon) ? str(icon.text) : ''
}

export function readForecast(blocks: WeatherBlock[]): WeatherForecastDay[] {
  const chart = blocks.find((block) => block.uiType.trim().toLowerCase() === 'chart')
  if (!chart) return []
  return chart.data
    .map((day) => {
      const y = Array.isArray(day.yAxis) ? day.yAxis : []
      const content = Array.isArray(day.content) ? day.content : []
      let iconCode = ''
      for (const inner of content) {
        if (!Array.isArray(inner)) continue
        iconCode = firstIcon(inner)
        if (iconCode) break
      }
      return { label: str(day.xAxis), high: isPlain(y[0]) ? str(y[0].data) : '', low: isPlain(y[1]) ? str(y[1].data) : '', iconCode }
    })
    .filter((day) => day.label || day.high || day.low || day.iconCode)
}

function indexValue(content: unknown[]): string {
  for (const item of content) {
    if (typeof item === 'string') {
      if (item.trim()) return item.trim()
      continue
    }
    if (!isPlain(item)) continue
    if (str(item.type).toLowerCase() === 'icon') continue
    if (item.text !== undefined || item.suffix !== undefined) {
      const value = `${str(item.text)}${str(item.suffix)}`.trim()
      if (value) return value
    }
  }
  return ''
}

export function readIndices(blocks: WeatherBlock[]): WeatherIndex[] {
  const out: WeatherIndex[] = []
  for (const block of blocks) {
    if (block.uiType.trim().toLowerCase() !== 'carousel') continue
    for (const item of block.data) {
      const header = str(item.header)
      const compact = header.replace(/\s+/g, '')
      if (!header || !INDEX_WORDS.some((word) => compact.includes(word))) continue
      const content = Array.isArray(item.content) ? item.content : []
      out.push({ header, value: indexValue(content), iconCode: firstIcon(content) })
    }
  }
  return out
}

/** The checks of an answer, in order, and the snapshot built from it. */
export function parseWeatherAnswer(status: number, bodyText: string, now = Date.now()): WeatherSnapshot {
  if (status < 200 || status >= 300) throw new Error(`天气接口请求失败（${status}）`)
  const parsed: unknown = JSON.parse(bodyText)
  if (!isPlain(parsed)) throw new Error('天气接口返回格式异常')
  if (parsed.success !== true) throw new Error('天气接口请求失败')
  if (!Array.isArray(parsed.results) || parsed.results.length === 0) throw new Error('天气接口 results 为空')
  const blocks = readBlocks(parsed.results)
  return { blocks, current: readNow(blocks), forecast: readForecast(blocks), indices: readIndices(blocks), fetchedAt: now }
}

/** A configured host as an origin: https always, http only in development builds; "" otherwise. */
export function serviceOrigin(raw: string | undefined, allowHttp = developmentBuild()): string {
  try {
    const url = new URL((raw ?? '').trim())
    if (url.protocol === 'https:' || (allowHttp && url.protocol === 'http:')) return url.origin
  } catch {
    // Not a URL: no service.
  }
  return ''
}

/** The icon of a weather code; the code is one path segment, never a path of its own. */
export function weatherIconUrl(code: string, iconHost = runtimeSecretConfig.config.weatherIconHost): string {
  const trimmed = (code ?? '').trim()
  const origin = serviceOrigin(iconHost)
  if (!trimmed || !origin) return ''
  return `${origin}/widget2/assets/img/chameleon/56/${encodeURIComponent(trimmed)}.svg`
}

export function heroBackground(codeNow: string): string {
  const code = Number.parseInt(codeNow, 10)
  if (!Number.isFinite(code) || code <= 3) return 'linear-gradient(135deg, #4fa7ff 0%, #2c74ff 100%)'
  if (code <= 9) return 'linear-gradient(135deg, #6b87a8 0%, #4a5f7a 100%)'
  if (code <= 18) return 'linear-gradient(135deg, #576a7f 0%, #3b4859 100%)'
  if (code <= 25) return 'linear-gradient(135deg, #90a4ae 0%, #546e7a 100%)'
  if (code <= 31) return 'linear-gradient(135deg, #8d8d8d 0%, #424242 100%)'
  return 'linear-gradient(135deg, #4a5f7a 0%, #111827 100%)'
}

export function temperatureText(value: string): string {
  if (!value) return '--'
  return value.endsWith('°') ? value : `${value}°`
}

const WIDGET_KEY = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/i

let cache: { snapshot: WeatherSnapshot; at: number } | null = null
let inFlight: Promise<WeatherSnapshot> | null = null

export const weatherWidgetRepository = {
  fetchSnapshot(options: { force?: boolean } = {}): Promise<WeatherSnapshot> {
    if (!options.force && cache && Date.now() - cache.at < WEATHER_CACHE_MS) return Promise.resolve(cache.snapshot)
    if (!options.force && inFlight) return inFlight
    const running = (async () => {
      const config = runtimeSecretConfig.config
      const origin = serviceOrigin(config.weatherWidgetHost)
      const key = (config.weatherWidgetKey ?? '').trim()
      if (!origin || !WIDGET_KEY.test(key)) throw new Error('天气服务未配置')
      const response = await fetch(`${origin}/api/weather/${encodeURIComponent(key)}?unit=c&language=zh-Hans&detected=zh-cn`, {
        headers: { Accept: 'application/json' },
        credentials: 'omit',
        referrerPolicy: 'no-referrer',
      })
      const snapshot = parseWeatherAnswer(response.status, await response.text())
      cache = { snapshot, at: Date.now() }
      return snapshot
    })()
    inFlight = running
    void running.then(
      () => (inFlight = inFlight === running ? null : inFlight),
      () => (inFlight = inFlight === running ? null : inFlight),
    )
    return running
  },
  clearCache(): void {
    cache = null
  },
}
