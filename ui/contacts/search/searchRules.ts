// The rules of the global search: scopes and their texts, which scopes a run asks, how message hits are
// matched, merged, ordered and grouped by conversation, and how a keyword is highlighted (as text runs,
// never as markup).
import type { ChatMessage } from '@/im'

export type SearchScope = 'all' | 'masters' | 'users' | 'groups' | 'messages' | 'community'

export const SEARCH_SCOPES: readonly { value: SearchScope; label: string; title: string }[] = Object.freeze([
  { value: 'all', label: '综合', title: '搜索' },
  { value: 'masters', label: '大神', title: '搜索大神' },
  { value: 'users', label: '用户', title: '搜索用户' },
  { value: 'groups', label: '群聊', title: '搜索群聊' },
  { value: 'messages', label: '聊天记录', title: '搜索聊天记录' },
  { value: 'community', label: '社区内容', title: '搜索社区' },
])

/** The result sections, always in this order. */
export const SECTION_ORDER: readonly Exclude<SearchScope, 'all'>[] = Object.freeze(['masters', 'users', 'groups', 'messages', 'community'])

export const SEARCH_DEBOUNCE_MS = 320
export const HISTORY_SAVE_MS = 2_000
export const FILL_PAUSE_MS = 520
export const ROWS_IN_ALL = 5
export const ROWS_IN_SCOPE = 100
export const GROUP_NUMBER_PATTERN = /^\d{4,16}$/

export function scopeLabel(scope: SearchScope): string {
  return SEARCH_SCOPES.find((entry) => entry.value === scope)?.label ?? ''
}

export function placeholderOf(scope: SearchScope, messageSearchEnabled: boolean): string {
  switch (scope) {
    case 'community':
      return '输入用户 ID，看看 TA 发的动态'
    case 'masters':
      return '大神昵称、编号或用户 ID'
    case 'users':
      return '输入对方的用户 ID'
    case 'groups':
      return '群名、群成员昵称或群号'
    case 'messages':
      return '输入关键词，搜索聊天记录'
    default:
      return messageSearchEnabled ? '找大神、群聊、聊天记录，或输入用户 ID' : '找大神、群聊，或输入用户 ID、群号'
  }
}

/** The scopes one run asks. */
export function scopesToSearch(input: { conversationMode: boolean; tab: SearchScope; messageSearchEnabled: boolean }): Exclude<SearchScope, 'all'>[] {
  if (input.conversationMode) return input.messageSearchEnabled ? ['messages'] : []
  return SECTION_ORDER.filter((scope) => (scope !== 'messages' || input.messageSearchEnabled) && (input.tab === 'all' || input.tab === scope))
}

// ---- Highlighting ----

export interface TextRun {
  text: string
  hit: boolean
}

/** Every occurrence of the keyword, found case-insensitively from the left without overlap. */
export function highlightRuns(text: string, keyword: string): TextRun[] {
  const source = String(text ?? '')
  const word = String(keyword ?? '').trim()
  if (!source || !word) return [{ text: source, hit: false }]
  const lowerSource = source.toLowerCase()
  const lowerWord = word.toLowerCase()
  const runs: TextRun[] = []
  let at = 0
  while (at < source.length) {
    const found = lowerSource.indexOf(lowerWord, at)
    if (found < 0) break
    if (found > at) runs.push({ text: source.slice(at, found), hit: false })
    runs.push({ text: source.slice(found, found + word.length), hit: true })
    at = found + word.length
  }
  if (at < source.length) runs.push({ text: source.slice(at), hit: false })
  return runs
}

// ---- Message hits ----

const EMOJI_TOKEN = /\[e:[^\]]*\]/g

/** Whether a message's text, file name or translation contains the keyword outside emoji tokens. */
export function messageMatches(message: Pick<ChatMessage, 'text' | 'fileName' | 'translatedText'>, keyword: string): boolean {
  const word = keyword.trim().toLowerCase()
  if (!word) return false
  const searchable = [message.text, message.fileName, message.translatedText].filter((part) => typeof part === 'string' && part !== '').join(' ')
  const cleaned = searchable.replace(EMOJI_TOKEN, ' ').replace(/\s+/g, ' ').trim().toLowerCase()
  return cleaned.includes(word)
}

export interface MessageSearchHit {
  conversationID: string
  messageCount: number
  message: ChatMessage
}

export const hitKey = (hit: MessageSearchHit) => `${hit.conversationID}::${hit.message.messageID}`

/** Old and new hits by key (a later one replaces an earlier), newest first; also the keys that are new. */
export function mergeHits(previous: readonly MessageSearchHit[], next: readonly MessageSearchHit[]): { hits: MessageSearchHit[]; added: string[] } {
  const map = new Map<string, MessageSearchHit>()
  for (const hit of previous) if (hit.message.messageID) map.set(hitKey(hit), hit)
  const before = new Set(map.keys())
  const added: string[] = []
  for (const hit of next) {
    if (!hit.message.messageID) continue
    const key = hitKey(hit)
    if (!before.has(key) && !added.includes(key)) added.push(key)
    map.set(key, hit)
  }
  const hits = [...map.values()].sort((a, b) => b.message.timestampMs - a.message.timestampMs)
  return { hits, added }
}

export interface MessageSearchThread {
  conversationID: string
  messageCount: number
  messages: MessageSearchHit[]
}

/** Hits by conversation in order of first appearance; a thread counts at least the hits it holds. */
export function threadsOf(hits: readonly MessageSearchHit[]): MessageSearchThread[] {
  const threads = new Map<string, MessageSearchThread>()
  for (const hit of hits) {
    const thread = threads.get(hit.conversationID)
    if (!thread) {
      threads.set(hit.conversationID, { conversationID: hit.conversationID, messageCount: Math.max(1, hit.messageCount), messages: [hit] })
      continue
    }
    thread.messages.push(hit)
    thread.messageCount = Math.max(thread.messageCount, hit.messageCount, thread.messages.length)
  }
  return [...threads.values()]
}

/** What a message hit shows: its text, else its preview, with emoji tokens as "[表情]". */
export function hitSnippet(message: Pick<ChatMessage, 'text' | 'previewText'>): string {
  const text = (message.text || message.previewText || '').trim() || '[消息]'
  return text.replace(EMOJI_TOKEN, '[表情]')
}

export function hitTime(timestampMs: number): string {
  if (!timestampMs) return ''
  const date = new Date(timestampMs)
  const two = (n: number) => String(n).padStart(2, '0')
  return `${two(date.getMonth() + 1)}-${two(date.getDate())} ${two(date.getHours())}:${two(date.getMinutes())}`
}

export interface JoinedGroup {
  groupId: string
  name?: string
  avatar?: string
  members?: number
}

/** What the dialog knows of the user's conversations, friends and joined groups (by group id). */
export interface SearchDirectory {
  conversations: readonly { id: string; title?: string; avatar?: string }[]
  friends: readonly { userId?: string; remark?: string; name?: string; avatar?: string }[]
  joined: ReadonlyMap<string, JoinedGroup>
}

/** A chat-record conversation's name: its row in the chat list, else the friend or the joined group. */
export function conversationTitle(conversationID: string, directory: SearchDirectory): string {
  const row = directory.conversations.find((entry) => entry.id === conversationID)
  if (row) return row.title || ''
  if (/^C2C/i.test(conversationID)) {
    const friend = directory.friends.find((entry) => entry.userId === conversationID.slice(3))
    // A friend with a remark field is named by it even when it is empty.
    const name = friend ? ('remark' in friend ? (friend.remark ?? '') : (friend.name ?? '')).trim() : ''
    return name || '联系人'
  }
  if (/^GROUP/i.test(conversationID)) return directory.joined.get(conversationID.slice(5))?.name || '群聊'
  return '聊天记录'
}

export function conversationAvatar(conversationID: string, directory: SearchDirectory): string {
  const row = directory.conversations.find((entry) => entry.id === conversationID)
  if (row) return row.avatar ?? ''
  if (/^GROUP/i.test(conversationID)) return directory.joined.get(conversationID.slice(5))?.avatar ?? ''
  return directory.friends.find((entry) => entry.userId === conversationID.slice(3))?.avatar ?? ''
}

/** The sender shown beside a hit: the member's name in a group, nobody in a one-to-one chat. */
export const senderOf = (message: Pick<ChatMessage, 'kind' | 'nameCard' | 'nick'>) => (message.kind === 'group' ? (message.nameCard || message.nick || '').trim() : '')
