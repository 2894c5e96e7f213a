// The one danger confirmation the home view shares between message deletion and the conversation
// actions. While its action runs it shows loading and cannot be closed.
import { reactive, readonly } from 'vue'

export interface DangerRequest {
  kind: string
  title: string
  message: string
  confirmText: string
}

export function createDangerDialog() {
  const state = reactive({ open: false, kind: '', title: '', message: '', confirmText: '', loading: false })
  let action: (() => Promise<boolean>) | null = null

  return {
    state: readonly(state),
    /** Opens the dialog; `run` answers true when the dialog may close (false keeps it open after a failure). */
    ask(request: DangerRequest, run: () => Promise<boolean>): void {
      if (state.loading) return
      Object.assign(state, { ...request, open: true, loading: false })
      action = run
    },
    close(): void {
      if (state.loading) return
      state.open = false
      action = null
    },
    async confirm(): Promise<void> {
      if (!state.open || state.loading || !action) return
      state.loading = true
      let done = false
      try {
        done = await action()
      } catch {
        done = false
      } finally {
        state.loading = false
      }
      if (done) {
        state.open = false
        action = null
      }
    },
  }
}

export type DangerDialog = ReturnType<typeof createDangerDialog>
