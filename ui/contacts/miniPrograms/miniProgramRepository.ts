// The mini programs the platform lists for the user, and the rules that read, list and match them.
import { ApiPath } from '@/core/apiPath'
import { asObject, envelopeCode, isSuccessCode, text, toApiError } from '@/core/envelope'
import { http } from '@/core/http'
import { embeddableUrl } from './embedPolicy'

export interface MiniProgramEntry {
  id: string
  title: string
  icon: string
  description: string
  entryType: 'app' | 'web'
  url: string
  host: string
  appId: string
  sort: number
  requiresLaunchTicket: boolean
}

export interface MiniProgramOpenRequest {
  item: MiniProgramEntry
  token: number
}

export interface MiniProgramRecord {
  entryType?: string
  appId?: string
  url?: string
  title?: string
}

export const MINI_PROGRAM_CACHE_MS = 300_000
const FALLBACK = '获取小程序列表失败'

function sortOf(value: unknown): number {
  if (typeof value === 'number') return Number.isFinite(value) ? Math.trunc(value) : 0
  if (typeof value === 'string') {
    const parsed = Number.parseInt(value.trim(), 10)
    return Number.isFinite(parsed) ? parsed : 0
  }
  return 0
}

function ticketFlag(value: unknown): boolean {
  if (typeof value === 'boolean') return value
  if (typeof value === 'number') return value !== 0
  if (typeof value === 'string') return ['1', 'true', 'yes'].includes(value.trim().toLowerCase())
  return false
}

export function readMiniProgramEntry(row: Record<string, unknown>): MiniProgramEntry {
  const entryType = text(row.entryType).toLowerCase() === 'app' ? 'app' : 'web'
  return {
    id: text(row.id),
    title: text(row.title),
    icon: text(row.icon),
    description: text(row.description),
    entryType,
    url: text(row.url),
    host: text(row.host),
    appId: text(row.appId),
    sort: sortOf(row.sort),
    requiresLaunchTicket: ticketFlag(row.requiresLaunchTicket) || text(row.authMode).toUpperCase() === 'WORKBENCH_TICKET',
  }
}

/**
 * Whether an entry is listed: a title, no launch ticket, and an app id (app) or a URL (web). A web
 * entry's URL must also be one that may be embedded (https; http in development builds): an entry the
 * pane could only show unsafely is not offered at all.
 */
export function isListedEntry(entry: MiniProgramEntry): boolean {
  if (!entry.title || entry.requiresLaunchTicket) return false
  if (entry.entryType === 'app') return Boolean(entry.appId)
  return Boolean(entry.url) && embeddableUrl(entry.url) !== ''
}

export function listEntries(entries: MiniProgramEntry[]): MiniProgramEntry[] {
  return entries
    .map((entry, index) => ({ entry, index }))
    .filter(({ entry }) => isListedEntry(entry))
    .sort((a, b) => a.entry.sort - b.entry.sort || a.index - b.index)
    .map(({ entry }) => entry)
}

export function miniProgramEntryKey(entry: Pick<MiniProgramEntry, 'id' | 'entryType' | 'appId' | 'url'>): string {
  const id = (entry.id ?? '').trim()
  if (id) return id
  const type = (entry.entryType ?? '').trim().toLowerCase() || 'web'
  const rest = (entry.appId ?? '').trim() || (entry.url ?? '').trim()
  return rest ? `${type}:${rest}` : ''
}

export type BuiltinKind = 'favorites' | 'weather' | 'unsupported'

export function builtinKind(appId: string): BuiltinKind {
  const id = (appId ?? '').trim().toLowerCase()
  return id === 'favorites' || id === 'weather' ? id : 'unsupported'
}

export function isHiddenEntry(entry: Pick<MiniProgramEntry, 'appId'>): boolean {
  return (entry.appId ?? '').trim().toLowerCase() === 'ai_assistant'
}

/** Origin + path without trailing slashes + query; the fragment dropped. */
export function urlComparisonForm(raw: string): string {
  const textValue = (raw ?? '').trim()
  try {
    const url = new URL(textValue)
    if (!url.host) throw new Error('no host')
    const path = url.pathname.replace(/\/+$/, '') || '/'
    return `${url.origin}${path}${url.search}`
  } catch {
    return textValue.replace(/\/+$/, '')
  }
}

export function hostOfUrl(raw: string): string {
  try {
    return new URL((raw ?? '').trim()).host.trim().toLowerCase()
  } catch {
    return ''
  }
}

export function matchMiniProgramEntry(entries: MiniProgramEntry[], record: MiniProgramRecord): MiniProgramEntry | null {
  if ((record.entryType ?? '').trim().toLowerCase() === 'app') {
    const appId = (record.appId ?? '').trim().toLowerCase()
    if (!appId) return null
    return entries.find((entry) => entry.entryType === 'app' && entry.appId.trim().toLowerCase() === appId) ?? null
  }
  const form = urlComparisonForm(record.url ?? '')
  const exact = entries.find((entry) => entry.entryType === 'web' && urlComparisonForm(entry.url) === form)
  if (exact) return exact
  const host = hostOfUrl(record.url ?? '')
  const title = (record.title ?? '').trim()
  if (!host || !title) return null
  return entries.find((entry) => entry.entryType === 'web' && entry.host.trim().toLowerCase() === host && entry.title.trim() === title) ?? null
}

export function openMiniProgram(entry: MiniProgramEntry): void {
  window.dispatchEvent(new CustomEvent('bv:open-mini-program', { detail: { item: entry } }))
}

let cache: { entries: MiniProgramEntry[]; at: number } | null = null

export const miniProgramRepository = {
  async fetchEnabled(options: { force?: boolean } = {}): Promise<MiniProgramEntry[]> {
    if (!options.force && cache && Date.now() - cache.at < MINI_PROGRAM_CACHE_MS) return cache.entries
    let body: Record<string, unknown> | null
    try {
      body = asObject((await http.get(ApiPath.appMiniProgramList)).data)
    } catch (error) {
      throw toApiError(error, FALLBACK)
    }
    if (!body || !isSuccessCode(envelopeCode(body))) throw toApiError(new Error(text(body?.msg) || FALLBACK), FALLBACK)
    if (!Array.isArray(body.data)) throw toApiError(new Error('小程序接口 data 不是数组'), FALLBACK)
    const entries = listEntries(body.data.map((row) => asObject(row)).filter((row): row is Record<string, unknown> => row !== null).map(readMiniProgramEntry))
    cache = { entries, at: Date.now() }
    return entries
  },
  clearCache(): void {
    cache = null
  },
}
