// Requests to show a sticker pack in the emoji tab, from anywhere in the chat (adding a store sticker
// from a message). The home view shows the tab on each new request; the tab shows the pack.
import { shallowRef } from 'vue'

export interface OpenPackRequest {
  packId: string
  seq: number
}

export const openPackRequest = shallowRef<OpenPackRequest | null>(null)

export function requestEmojiPack(packId: string): void {
  const id = (packId ?? '').trim()
  if (!id) return
  openPackRequest.value = { packId: id, seq: (openPackRequest.value?.seq ?? 0) + 1 }
}
