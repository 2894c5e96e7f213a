// Texts the user just revoked, kept 120 s per user so that "重新编辑" can put them back into the composer.
import { reactive } from 'vue'
import { StorageKeys, storage, storedText } from '@/core/storage'
import type { ChatMessage } from '@/im/records'

export const REVOKED_TEXT_KEEP_MS = 120_000
const PREFIX = 'im_revoked_texts_'

interface Entry {
  text: string
  sentAt: number
}

const entries = reactive(new Map<string, Entry>())
let loadedKey = ''

function key(): string {
  const user = storedText(StorageKeys.activeUserId)
  return user ? `${PREFIX}${user}` : ''
}

function prune(now: number): void {
  for (const [id, entry] of entries) if (now - entry.sentAt > REVOKED_TEXT_KEEP_MS) entries.delete(id)
}

function load(now: number): void {
  const current = key()
  if (current === loadedKey) return prune(now)
  loadedKey = current
  entries.clear()
  if (!current) return
  try {
    const parsed: unknown = JSON.parse(storage.get(current) ?? '{}')
    if (parsed && typeof parsed === 'object' && !Array.isArray(parsed)) {
      for (const [id, value] of Object.entries(parsed as Record<string, Entry>)) {
        if (value && typeof value.text === 'string' && Number.isFinite(value.sentAt)) entries.set(id, { text: value.text, sentAt: value.sentAt })
      }
    }
  } catch {
    // Unreadable entries count as none.
  }
  prune(now)
}

function write(): void {
  if (!loadedKey) return
  if (entries.size === 0) storage.remove(loadedKey)
  else storage.set(loadedKey, JSON.stringify(Object.fromEntries(entries)))
}

/** Keeps an own text message's text for re-editing after it is revoked. */
export function rememberSentText(message: ChatMessage, now: number = Date.now()): void {
  load(now)
  const text = String(message.text ?? '')
  if (!message.messageID || !message.isSelf || message.type !== 'TIMTextElem' || !text.trim()) return
  entries.set(message.messageID, { text, sentAt: Number(message.timestampMs) || now })
  prune(now)
  write()
}

export function revokedTextFor(message: Pick<ChatMessage, 'messageID'>, now: number = Date.now()): string {
  load(now)
  const entry = entries.get(message.messageID)
  return entry && now - entry.sentAt <= REVOKED_TEXT_KEEP_MS ? entry.text : ''
}

export function clearRevokedTexts(): void {
  entries.clear()
  loadedKey = ''
}
