// The voice mode of the chats tab, wired to the open conversation, the send pipeline and the window: one
// recorder per chats tab; leaving the window while recording cancels it; a new conversation leaves
// voice mode; the tab going away disposes of everything.
import { onBeforeUnmount, watch } from 'vue'
import { toast } from '@/core/toast'
import { requestMediaPermission } from '@/settings'
import type { chatWriting } from './chatWriting'
import { chatState } from './state/chatState'
import { createVoiceComposer } from './voiceComposer'
import { createVoiceRecorder } from './voiceRecorder'

function openConversation(): { id: string; kind: 'c2c' | 'group'; userId?: string } | null {
  const id = chatState.view.openId
  if (!id) return null
  if (/^GROUP/i.test(id)) return { id, kind: 'group' }
  return { id, kind: 'c2c', userId: id.replace(/^C2C/i, '') }
}

export function useHomeVoice(writing: ReturnType<typeof chatWriting>) {
  const voice = createVoiceComposer({
    createRecorder: (options) => createVoiceRecorder(options),
    requestPermission: () => requestMediaPermission('microphone'),
    conversation: openConversation,
    stopTyping: (conversationId, userId) => writing.pipeline.typingStatusChange({ conversationId, userId, isTyping: false }),
    send: (asset) => writing.pipeline.sendVoice(asset),
    revoke: (url) => {
      if (url.startsWith('blob:')) URL.revokeObjectURL(url)
    },
    showError: (text) => toast.error(text),
  })

  const onLeave = () => voice.windowLeft()
  const onVisibility = () => {
    if (document.visibilityState === 'hidden') voice.windowLeft()
  }
  window.addEventListener('blur', onLeave)
  document.addEventListener('visibilitychange', onVisibility)
  watch(() => chatState.view.openId, () => voice.conversationChanged())
  onBeforeUnmount(() => {
    window.removeEventListener('blur', onLeave)
    document.removeEventListener('visibilitychange', onVisibility)
    voice.dispose()
  })
  return voice
}
