// The recognised text of a voice message, kept in the message's local custom data under `voiceText`.
import type { ChatMessage } from '@/im'

function parse(value: unknown): Record<string, unknown> | null {
  if (typeof value !== 'string' || !value.trim()) return null
  try {
    const parsed: unknown = JSON.parse(value)
    return parsed && typeof parsed === 'object' && !Array.isArray(parsed) ? (parsed as Record<string, unknown>) : null
  } catch {
    return null
  }
}

export function readVoiceText(localCustomData: unknown): string {
  const text = parse(localCustomData)?.voiceText
  return typeof text === 'string' ? text.trim() : ''
}

/** The local custom data with the text set; an unreadable value is replaced by a new object. */
export function withVoiceText(localCustomData: unknown, text: string): string {
  return JSON.stringify({ ...(parse(localCustomData) ?? {}), voiceText: text })
}

export function writeVoiceText(message: ChatMessage, text: string): void {
  message.localCustomData = withVoiceText(message.localCustomData, text)
}
