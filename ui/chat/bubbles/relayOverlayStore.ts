// The chat-record overlays that are open, in the order they were opened. Bubbles and quotes open one by
// handing over the merged-forward message; one host in the message list draws them, so the bubbles that
// open records and the overlay that shows bubbles never import each other.
import { shallowReactive } from 'vue'
import type { ChatMessage } from '@/im'

export interface RelayOverlayEntry {
  id: number
  message: ChatMessage
  conversationKind: 'c2c' | 'group'
  resolvedStickerUrls?: Record<string, string>
}

const entries = shallowReactive<RelayOverlayEntry[]>([])
let next = 1

export function openRelayOverlay(message: ChatMessage, conversationKind: 'c2c' | 'group', resolvedStickerUrls?: Record<string, string>): number {
  const id = next++
  entries.push({ id, message, conversationKind, resolvedStickerUrls })
  return id
}

export function closeRelayOverlay(id: number): void {
  const at = entries.findIndex((entry) => entry.id === id)
  if (at >= 0) entries.splice(at, 1)
}

export function openRelayOverlays(): readonly RelayOverlayEntry[] {
  return entries
}

export function closeAllRelayOverlays(): void {
  entries.splice(0)
}
