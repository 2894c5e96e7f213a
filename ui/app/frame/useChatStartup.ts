// The chat's start-up behind the overlay of the chats tab: first the conversation list, then the recent
// messages, with the progress the overlay's bar shows (never below 8 %).
import { computed, reactive } from 'vue'
import { homeChat } from '@/core/homeChat'

export function useChatStartup() {
  const bootstrap = reactive({ running: false, phase: 'list' as 'list' | 'messages', loaded: 0, total: 0 })
  const progress = computed(() => Math.max(0.08, bootstrap.total > 0 ? bootstrap.loaded / bootstrap.total : 0))

  async function run(): Promise<void> {
    Object.assign(bootstrap, { running: true, phase: 'list', loaded: 0, total: 0 })
    try {
      await homeChat().runStartup({
        onMessagesPhase(total) {
          bootstrap.phase = 'messages'
          bootstrap.total = total
        },
        onProgress(loaded) {
          bootstrap.loaded = loaded
        },
      })
    } catch {
      // A failed first page leaves the list empty.
    } finally {
      bootstrap.running = false
    }
  }

  return { bootstrap, progress, run }
}
