// Quick phrases: ready-made messages the user sends from the composer. Records as the server sends them,
// the filling of the four variables, and the entries the picker lists in its panel and slash modes.
import { asObject, int, text } from '@/core/envelope'

export interface QuickPhrase {
  id: string
  content: string
  category: string | null
  version: number | null
  imageOssIds: string[]
  imageUrls: string[]
}

export interface QuickPhraseRole {
  roleType: string
  label: string
  categories: string[]
  platform: QuickPhrase[]
  personal: QuickPhrase[]
}

export interface QuickPhrasePanel {
  roles: QuickPhraseRole[]
  defaultRole: string | null
  variables: Record<string, string>
  variableNames: string[]
  personalLimit: number
  maxLength: number
  maxImages: number
}

export const VARIABLE_NAMES = ['对方昵称', '我的昵称', '订单号', '游戏'] as const
const FILLED = new Set<string>(VARIABLE_NAMES)
const VARIABLE = /\{([\u4e00-\u9fa5]{1,8})\}/g
export const SLASH_LIMIT = 30

type Plain = Record<string, unknown>

function plainList(value: unknown): Plain[] {
  return Array.isArray(value) ? value.map(asObject).filter((item): item is Plain => item !== null) : []
}

function textList(value: unknown): string[] {
  return Array.isArray(value) ? value.map((item) => text(item)).filter(Boolean) : []
}

export function readQuickPhrase(raw: Plain): QuickPhrase {
  const version = raw.version === null || raw.version === undefined || raw.version === '' ? null : int(raw.version)
  const ids: string[] = []
  const urls: string[] = []
  const rawIds = Array.isArray(raw.imageOssIds) ? raw.imageOssIds : []
  const rawUrls = Array.isArray(raw.imageUrls) ? raw.imageUrls : []
  rawIds.forEach((value, index) => {
    const id = text(value)
    if (!id) return
    ids.push(id)
    urls.push(text(rawUrls[index]))
  })
  return { id: text(raw.id), content: text(raw.content), category: text(raw.category) || null, version, imageOssIds: ids, imageUrls: urls }
}

export function readQuickPhrasePanel(raw: unknown): QuickPhrasePanel {
  const o = asObject(raw) ?? {}
  const variables: Record<string, string> = {}
  const rawVariables = asObject(o.variables) ?? {}
  for (const [name, value] of Object.entries(rawVariables)) {
    const filled = text(value)
    if (filled) variables[name] = filled
  }
  const names = textList(o.variableNames)
  const positive = (value: unknown, fallback: number) => {
    const n = int(value)
    return n > 0 ? n : fallback
  }
  return {
    roles: plainList(o.roles).map((role) => ({
      roleType: text(role.roleType),
      label: text(role.label) || text(role.roleType),
      categories: textList(role.categories),
      platform: plainList(role.platform).map(readQuickPhrase).filter((p) => p.id),
      personal: plainList(role.personal).map(readQuickPhrase).filter((p) => p.id),
    })).filter((role) => role.roleType),
    defaultRole: text(o.defaultRole) || null,
    variables,
    variableNames: names.length ? names : [...VARIABLE_NAMES],
    personalLimit: positive(o.personalLimit, 50),
    maxLength: positive(o.maxLength, 500),
    maxImages: positive(o.maxImages, 3),
  }
}

/** The text with each of the four variables replaced by its value; a variable without one is noted once. */
export function fillVariables(content: string, variables: Readonly<Record<string, string>>): { text: string; missing: string[] } {
  const missing: string[] = []
  const filled = content.replace(VARIABLE, (whole, name: string) => {
    if (!FILLED.has(name)) return whole
    const value = variables[name]
    if (value) return value
    if (!missing.includes(name)) missing.push(name)
    return whole
  })
  return { text: filled, missing }
}

export interface PhraseEntry {
  phrase: QuickPhrase
  role: QuickPhraseRole
  personal: boolean
  filled: string
}

function entryOf(phrase: QuickPhrase, role: QuickPhraseRole, personal: boolean, variables: Readonly<Record<string, string>>): PhraseEntry {
  return { phrase, role, personal, filled: fillVariables(phrase.content, variables).text }
}

/** Panel mode: the role's personal phrases matching the search, then its platform phrases of the category. */
export function panelEntries(panel: QuickPhrasePanel, role: QuickPhraseRole | null, category: string | null, search: string): PhraseEntry[] {
  if (!role) return []
  const needle = search.trim().toLowerCase()
  const matches = (entry: PhraseEntry) => !needle || entry.filled.toLowerCase().includes(needle)
  const personal = role.personal.map((p) => entryOf(p, role, true, panel.variables)).filter(matches)
  const platform = role.platform
    .filter((p) => !category || p.category === category)
    .map((p) => entryOf(p, role, false, panel.variables))
    .filter(matches)
  return [...personal, ...platform]
}

/** Slash mode: every role in order, its personal then platform phrases, each id once, at most 30. */
export function slashEntries(panel: QuickPhrasePanel, query: string): PhraseEntry[] {
  const needle = query.trim().toLowerCase()
  const taken = new Set<string>()
  const out: PhraseEntry[] = []
  for (const role of panel.roles) {
    for (const [list, personal] of [
      [role.personal, true],
      [role.platform, false],
    ] as const) {
      for (const phrase of list) {
        if (out.length >= SLASH_LIMIT) return out
        if (taken.has(phrase.id)) continue
        const entry = entryOf(phrase, role, personal, panel.variables)
        if (needle && !entry.filled.toLowerCase().includes(needle)) continue
        taken.add(phrase.id)
        out.push(entry)
      }
    }
  }
  return out
}

export type ChooseOutcome = { kind: 'send'; text: string; imageUrls: string[] } | { kind: 'fill'; text: string; notice: string | null } | { kind: 'none' }

/** What choosing an entry does: send it filled, or put it into the composer with a notice. */
export function chooseOutcome(phrase: QuickPhrase, variables: Readonly<Record<string, string>>, fill: boolean): ChooseOutcome {
  const images = phrase.imageUrls.filter(Boolean)
  if (!phrase.content) return images.length ? { kind: 'send', text: '', imageUrls: images } : { kind: 'none' }
  const filled = fillVariables(phrase.content, variables)
  if (!fill && filled.missing.length === 0) return { kind: 'send', text: filled.text, imageUrls: images }
  const parts: string[] = []
  if (filled.missing.length) parts.push(`${filled.missing.join('、')}无法自动填写，请修改后发送`)
  if (images.length) parts.push('图片未发送，直接点这条快捷语可连同图片一起发')
  return { kind: 'fill', text: filled.text, notice: parts.length ? parts.join('；') : null }
}

/** The role to show first: the server's default, else the remembered one, else the first. */
export function initialRole(panel: QuickPhrasePanel | null, remembered: string | null): string | null {
  if (!panel || panel.roles.length === 0) return null
  const has = (type: string | null) => !!type && panel.roles.some((role) => role.roleType === type)
  if (has(panel.defaultRole)) return panel.defaultRole
  if (has(remembered)) return remembered
  return panel.roles[0].roleType
}

/** The peer a conversation's phrases are asked for: the group id, or the peer's user id. */
export function quickPhrasePeerId(conversation: { id: string; kind: 'c2c' | 'group'; userId?: string } | null): string {
  if (!conversation) return ''
  if (conversation.kind === 'group') return conversation.id.replace(/^GROUP/i, '').trim()
  return (conversation.userId ?? '').trim()
}
