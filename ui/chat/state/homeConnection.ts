// Puts the chat state in place behind the home frame: the frame's chat calls (list rebuild, start-up
// prefetch with progress), the chat service's callbacks, and the per-account reset.

import { registerAccountReset } from '../../home/accountResets'
import { connectHomeChat } from '../../home/homeChat'
import { imService } from '../../im/imService'
import { clearRevokedTexts } from '../revokedTexts'
import { chatState } from './chatState'

let connected = false

export function connectChatState(): void {
  if (connected) return
  connected = true
  connectHomeChat({
    rebuildConversationList: () => chatState.fullRefresh(),
    runStartup: (progress) => chatState.runStartup(progress),
    statusCandidateIds: () => chatState.rows.value.filter((row) => row.kind === 'c2c' && row.userId).map((row) => row.userId as string),
  })
  imService.setOnConversationsChangedCallback((list) => chatState.onConversationsChanged(list))
  imService.setOnConversationSyncCompletedCallback(() => chatState.onConversationSyncCompleted())
  imService.setOnMessageReceivedCallback((batch) => chatState.onMessagesReceived(batch))
  imService.setOnMessageUpdatedCallback((batch) => chatState.onMessagesUpdated(batch))
  registerAccountReset('chat-state', 'full', () => chatState.reset())
  registerAccountReset('chat-revoked-texts', 'full', clearRevokedTexts)
  if (typeof window !== 'undefined') {
    const read = (): void => chatState.readOnFocus()
    window.addEventListener('focus', read)
    document.addEventListener('visibilitychange', read)
  }
}
