// The automatic message editor's rules (welcome text and offline reply of both staff workbenches): what
// the editor starts from, what a save sends, and whether anything was changed.

import { fieldsOf, nullableText, text, upper } from '@/core/envelope'

export type AutoMessageMode = 'PLATFORM' | 'PERSONAL'

/** The welcome texts and the offline reply that both staff profiles carry beside their own welcome mode. */
export interface StaffAutoReplies {
  platformWelcomeMessage: string
  effectiveWelcomeMessage: string
  offlineReplyMode: string
  offlineReplyMessage: string | null
  platformOfflineReply: string
  effectiveOfflineReply: string
}

export function readStaffAutoReplies(o: Record<string, unknown>): StaffAutoReplies {
  return {
    ...fieldsOf(o, text, 'platformWelcomeMessage', 'effectiveWelcomeMessage', 'platformOfflineReply', 'effectiveOfflineReply'),
    offlineReplyMode: upper(o.offlineReplyMode) || 'PLATFORM',
    offlineReplyMessage: nullableText(o.offlineReplyMessage),
  }
}

/** The stored record the editor opens: its mode, the personal message, the platform's text. */
export interface AutoMessageRecord {
  mode: string
  message: string | null
  platformMessage: string
}

export interface AutoMessageDraft {
  mode: AutoMessageMode
  text: string
}

export type AutoMessageSave = { ok: true; value: { mode: AutoMessageMode; message: string } } | { ok: false; warning: string }

export const AUTO_MESSAGE_MAX = 500

/** The editor's texts for the offline reply; each workbench adds its own hint on who receives it. */
export const OFFLINE_REPLY_TEXTS = Object.freeze({ title: '离线自动回复', noun: '离线回复', personalSubtitle: '离线时以你的身份自动回复' })

export function autoMessageMode(mode: string | null | undefined): AutoMessageMode {
  return (mode ?? '').trim().toUpperCase() === 'PERSONAL' ? 'PERSONAL' : 'PLATFORM'
}

/** The record's mode; the personal message when it holds more than white space, else the platform text. */
export function autoMessageDraft(record: AutoMessageRecord | null): AutoMessageDraft {
  if (!record) return { mode: 'PLATFORM', text: '' }
  const personal = record.message ?? ''
  return { mode: autoMessageMode(record.mode), text: personal.trim() ? personal : record.platformMessage }
}

/**
 * What saving sends. The platform mode sends the stored personal message back unchanged, so choosing the
 * platform text never erases what the staff member wrote; the personal mode sends the trimmed text, which
 * may not be empty. Placeholders such as "{服务}" are kept as typed: the server fills them in.
 */
export function autoMessageSave(draft: AutoMessageDraft, record: AutoMessageRecord | null, noun: string): AutoMessageSave {
  if (draft.mode === 'PLATFORM') return { ok: true, value: { mode: 'PLATFORM', message: record?.message ?? '' } }
  const message = draft.text.trim()
  if (!message) return { ok: false, warning: `个人${noun}不能为空` }
  return { ok: true, value: { mode: 'PERSONAL', message } }
}

/** Whether the draft differs from the record (mode, or the trimmed text). */
export function autoMessageChanged(draft: AutoMessageDraft, record: AutoMessageRecord | null): boolean {
  const start = autoMessageDraft(record)
  return draft.mode !== start.mode || draft.text.trim() !== start.text.trim()
}

/** "⌘ Enter 保存" where the keyboard has a Command key, else "Ctrl Enter 保存". */
export function saveShortcutHint(mac: boolean, key = 'Enter'): string {
  return `${mac ? '⌘' : 'Ctrl'} ${key} 保存`
}
