// The texts of the user's own messages, kept for 120 seconds after sending, so that a message revoked
// within that time can be put back into the composer ("重新编辑"). Kept per signed-in user in storage.

import { reactive } from 'vue'
import { storage, StorageKeys } from '../core/storage'
import type { ChatMessage } from '@/im'

export const REVOKED_TEXT_KEEP_MS = 120_000
const KEY_PREFIX = 'im_revoked_texts_'

interface Remembered {
  text: string
  sentAt: number
}

const texts = reactive(new Map<string, Remembered>())
let loadedKey: string | null = null

function keyNow(): string | null {
  const user = (storage.get(StorageKeys.activeUserId) ?? '').trim()
  return user ? `${KEY_PREFIX}${user}` : null
}

function fresh(entry: unknown, now: number): entry is Remembered {
  if (!entry || typeof entry !== 'object') return false
  const { text, sentAt } = entry as Record<string, unknown>
  return typeof text === 'string' && typeof sentAt === 'number' && now - sentAt < REVOKED_TEXT_KEEP_MS
}

function load(now: number): void {
  const key = keyNow()
  if (key === loadedKey) return
  texts.clear()
  loadedKey = key
  if (!key) return
  try {
    const parsed: unknown = JSON.parse(storage.get(key) ?? '{}')
    if (parsed && typeof parsed === 'object') for (const [id, entry] of Object.entries(parsed)) if (fresh(entry, now)) texts.set(id, entry)
  } catch {
    // Unreadable storage is as good as none.
  }
}

function write(now: number): void {
  for (const [id, entry] of texts) if (!fresh(entry, now)) texts.delete(id)
  const key = loadedKey
  if (!key) return
  try {
    if (texts.size === 0) storage.remove(key)
    else storage.set(key, JSON.stringify(Object.fromEntries(texts)))
  } catch {
    // The map in memory still serves this page.
  }
}

/** Remembers the text of an own text message (called right after it was revoked). */
export function rememberSentText(message: ChatMessage, now: number = Date.now()): void {
  load(now)
  const id = String(message.messageID ?? '').trim()
  if (!message.isSelf || message.type !== 'TIMTextElem' || !id || !String(message.text ?? '').trim()) return
  texts.set(id, { text: message.text, sentAt: message.timestampMs > 0 ? message.timestampMs : now })
  write(now)
}

/** The text an own revoked message may be edited again with, or "" once its time has passed. */
export function revokedTextFor(message: ChatMessage, now: number = Date.now()): string {
  load(now)
  if (!message.isSelf || !message.isRevoked) return ''
  const entry = texts.get(String(message.messageID ?? ''))
  if (!entry || !entry.text.trim() || !(message.timestampMs > 0) || now - message.timestampMs >= REVOKED_TEXT_KEEP_MS) return ''
  return entry.text
}

export function clearRevokedTexts(): void {
  texts.clear()
  loadedKey = null
}
