// Puts the chat state in place behind the home frame: the frame's chat calls (list rebuild, start-up
// prefetch with progress), the chat service's callbacks, the per-account reset, and the rows' side of
// the relation store (remarks, friends' names and VIP marks on the conversation rows).

import { relationStore } from '@/contacts'
import { userQueryRepository } from '@/core/repositories/userQueryRepository'
import { registerAccountReset } from '@/core/accountResets'
import { connectHomeChat } from '@/core/homeChat'
import { applyStatusPush, onlineLabels } from '../statusRefresh'
import { watch } from 'vue'
import { imService, type ChatMessage } from '@/im'
import { incomingGiftVisuals, playReward } from '@/wallet'
import type { ConversationRow } from '../conversationRows'
import { clearRevokedTexts } from '../revokedTexts'
import { chatState } from './chatState'
import { type RowDecorationSource, buildRemarkMap, decorateRows, friendsById } from './rowDecoration'
import { createVipMarks } from './vipMarks'
import { createGroupMemberStates } from './memberDisplay'

let connected = false
const batchListeners = new Set<(batch: readonly ChatMessage[]) => void>()

/** Listens to received batches after the chat caches took them (the attention of new messages). */
export function onReceivedBatch(listener: (batch: readonly ChatMessage[]) => void): () => void {
  batchListeners.add(listener)
  return () => batchListeners.delete(listener)
}

/** The VIP marks of the main window: the rows, the friend list and the profile card share them. */
export const chatVipMarks = createVipMarks({
  query: (userId) => userQueryRepository.query({ id: userId }),
  changed: () => {
    chatState.redecorateRows()
    relationStore.applyFriendVip()
  },
})

/** Roles and mute times of the senders shown in a group the user manages (the message menu's mute). */
export const chatMemberStates = createGroupMemberStates({
  getGroupMemberProfiles: (groupId, userIds) => imService.getGroupMemberProfiles(groupId, userIds),
})

// The remark map is rebuilt only when the relation store swapped its relations or friends.
let sourceOf: { relations: unknown; friends: unknown; source: RowDecorationSource } | null = null

function decorationSource(): RowDecorationSource {
  const relations = relationStore.followRelations.value
  const friends = relationStore.friendList.value
  if (sourceOf?.relations !== relations || sourceOf.friends !== friends) {
    sourceOf = {
      relations,
      friends,
      source: { remarks: buildRemarkMap(relations.values(), friends), friends: friendsById(friends), vipOf: chatVipMarks.vipOf, onlineLabelOf: (id) => onlineLabels.get(id) },
    }
  }
  return sourceOf.source
}

function c2cPeers(rows: readonly ConversationRow[]): string[] {
  return rows.filter((row) => row.kind === 'c2c' && row.userId).map((row) => row.userId as string)
}

/** The hooks the relation store calls on the chat rows; the home view passes them on when it installs it. */
export function chatRelationHooks() {
  return {
    peerIds: () => c2cPeers(chatState.rows.value),
    applyRemarks: () => chatState.redecorateRows(),
    lookupVip: (ids: string[]) => chatVipMarks.lookup(ids),
    vipOf: (userId: string) => chatVipMarks.vipOf(userId),
  }
}

export function connectChatState(): void {
  if (connected) return
  connected = true
  connectHomeChat({
    rebuildConversationList: () => chatState.fullRefresh(),
    runStartup: (progress) => chatState.runStartup(progress),
    statusCandidateIds: () => [...c2cPeers(chatState.rows.value), ...relationStore.friendList.value.map((friend) => friend.userId)],
  })
  // Statuses as read or pushed reach the rows (and, through the chats workspace, the close friends).
  imService.setOnUserStatusUpdatedCallback((list) =>
    applyStatusPush(list.map((status) => ({ userId: status.userID, statusType: status.statusType, devices: status.onlineDevices }))),
  )
  watch(onlineLabels, () => chatState.redecorateRows(), { deep: true })
  imService.setOnProfilesUpdatedCallback((changes) => chatState.applyProfileChanges(changes, imService.getLoginUserId()))
  chatState.setRowDecorator((rows) => {
    chatVipMarks.lookup(c2cPeers(rows))
    return decorateRows(rows, decorationSource())
  })
  imService.setOnConversationsChangedCallback((list) => chatState.onConversationsChanged(list))
  imService.setOnConversationSyncCompletedCallback(() => chatState.onConversationSyncCompleted())
  imService.setOnMessageReceivedCallback((batch) => {
    chatState.onMessagesReceived(batch)
    // Gifts sent to this user, or shown in the conversation being watched, play their animation.
    for (const visual of incomingGiftVisuals(batch, imService.getLoginUserId(), chatState.view.openId)) playReward(visual)
    for (const listener of [...batchListeners]) {
      try {
        listener(batch)
      } catch {
        // One listener's failure never keeps the batch from the others.
      }
    }
  })
  imService.setOnMessageUpdatedCallback((batch) => chatState.onMessagesUpdated(batch))
  registerAccountReset('chat-state', 'full', () => chatState.reset())
  registerAccountReset('chat-revoked-texts', 'full', clearRevokedTexts)
  registerAccountReset('chat-vip-marks', 'full', () => chatVipMarks.reset())
  registerAccountReset('chat-member-states', 'full', () => chatMemberStates.reset())
  if (typeof window !== 'undefined') {
    const read = (): void => chatState.readOnFocus()
    window.addEventListener('focus', read)
    document.addEventListener('visibilitychange', read)
  }
}
