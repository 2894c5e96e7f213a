// Changes to cached messages: what the chat service reports (received, modified, revoked, read,
// deleted elsewhere), what the send pipeline and the message actions write, and profile changes of
// the senders. The open conversation shows each change at once.

import type { ChatMessage } from '@/im'
import { type ChatCore, isTyping } from './chatCore'
import type { ConversationListing } from './conversationListing'
import { type ProfileChangeLike, patchSenders, profilePatchesOf } from './memberDisplay'
import { type MessageCacheEntry, applyUpdatesToEntry, mergePeerRead, removeMessages, revokedMessageText, splitIncoming } from './messageCaches'

function kindOf(id: string): 'c2c' | 'group' {
  return id.startsWith('GROUP') ? 'group' : 'c2c'
}

export function createMessageChanges(core: ChatCore, listing: ConversationListing) {
  const { caches, view, memberProfilePatches, entryOf } = core

  function onMessagesReceived(batch: readonly ChatMessage[]): void {
    const { deleted, appended } = splitIncoming(batch ?? [], isTyping)
    for (const [id, removed] of deleted) {
      const entry = caches.value.get(id)
      if (entry) core.writeEntry(id, removeMessages(entry, removed))
    }
    let openReceived = false
    for (const [id, messages] of appended) {
      const entry = caches.value.get(id)
      if (!(entry?.initialized || id === view.openId)) continue
      core.mergeInto(id, messages, 'append')
      if (id === view.openId) openReceived = true
    }
    if (openReceived) {
      core.showOpen()
      core.markRead(view.openId)
    }
    if (deleted.size > 0 || appended.size > 0) listing.scheduleConversationRefresh(80)
  }

  function onMessagesUpdated(batch: readonly ChatMessage[]): void {
    const byConversation = new Map<string, ChatMessage[]>()
    for (const message of batch ?? []) {
      if (!message?.conversationID) continue
      const group = byConversation.get(message.conversationID)
      if (group) group.push(message)
      else byConversation.set(message.conversationID, [message])
    }
    for (const [id, updates] of byConversation) {
      const kind = kindOf(id)
      const entry = caches.value.get(id)
      const next = applyUpdatesToEntry(entry, updates, (message) => revokedMessageText(message, kind))
      const withReads = entry?.initialized || id === view.openId ? { ...next, messages: mergePeerRead(next.messages, updates) } : next
      core.writeEntry(id, withReads)
      if (id === view.openId) core.showOpen()
    }
    if (byConversation.size > 0) listing.scheduleConversationRefresh(80)
  }

  function appendMessage(id: string, message: ChatMessage): void {
    core.mergeInto(id, [message], 'append')
    setTimeout(() => core.markRead(id), 0)
    listing.scheduleConversationRefresh(80)
  }

  function upsertMessage(id: string, message: ChatMessage): void {
    const entry = entryOf(id)
    if (entry.messages.some((cached) => cached.messageID === message.messageID)) patchMessage(id, message.messageID, () => message)
    else appendMessage(id, message)
  }

  function patchMessage(id: string, messageId: string, patch: (message: ChatMessage) => ChatMessage): void {
    const entry = entryOf(id)
    const at = entry.messages.findIndex((message) => message.messageID === messageId)
    if (at < 0) return
    const messages = [...entry.messages]
    messages[at] = patch(messages[at])
    core.writeEntry(id, { ...entry, messages })
    if (id === view.openId) core.showOpen()
  }

  function setMessageStatus(id: string, messageId: string, status: string): void {
    patchMessage(id, messageId, (message) => ({ ...message, status }))
  }

  function removeMessage(id: string, messageId: string): void {
    const entry = entryOf(id)
    core.writeEntry(id, { ...entry, messages: entry.messages.filter((message) => message.messageID !== messageId) })
    if (id === view.openId) core.showOpen()
  }

  function dropEntry(id: string): void {
    const next = new Map(caches.value)
    next.delete(id)
    caches.value = next
    core.writtenAt.delete(id)
    if (id === view.openId) core.showOpen()
  }

  /** Profile changes reach every cached and shown message of those users (own messages: `selfId`'s). */
  function applyProfileChanges(changes: readonly ProfileChangeLike[], selfId: string): void {
    const patches = profilePatchesOf(changes)
    if (patches.size === 0) return
    const merged = new Map(memberProfilePatches.value)
    for (const [id, patch] of patches) merged.set(id, { ...merged.get(id), ...patch })
    memberProfilePatches.value = merged
    const self = { id: selfId, patch: selfId ? patches.get(selfId) : undefined }
    let next: Map<string, MessageCacheEntry> | null = null
    for (const [id, entry] of caches.value) {
      const messages = patchSenders(entry.messages, patches, self)
      if (messages === entry.messages) continue
      next ??= new Map(caches.value)
      next.set(id, { ...entry, messages: [...messages] })
    }
    if (!next) return
    caches.value = next
    if (view.openId && next.has(view.openId)) core.showOpen()
  }

  return { onMessagesReceived, onMessagesUpdated, appendMessage, upsertMessage, patchMessage, setMessageStatus, removeMessage, dropEntry, applyProfileChanges }
}
