// The "typing" signal of a one-to-one chat: at most one "typing" every 3 s while the draft changes,
// and "stopped" 5 s after the last change (or at once on send, blur, a switch of conversation ...).

export const TYPING_RESEND_MS = 3000
export const TYPING_STOP_MS = 5000

export interface TypingStatus {
  conversationId: string
  userId: string
  isTyping: boolean
}

export interface TypingTarget {
  conversationId: string
  userId: string
}

export function createTypingSignal(emit: (status: TypingStatus) => void, now: () => number = () => Date.now()) {
  let out: (TypingTarget & { at: number }) | null = null
  let stopTimer: ReturnType<typeof setTimeout> | null = null

  const clearTimer = () => {
    if (stopTimer) clearTimeout(stopTimer)
    stopTimer = null
  }

  const stop = () => {
    clearTimer()
    if (!out) return
    const { conversationId, userId } = out
    out = null
    emit({ conversationId, userId, isTyping: false })
  }

  const restartTimer = () => {
    clearTimer()
    stopTimer = setTimeout(stop, TYPING_STOP_MS)
  }

  return {
    /** The draft changed to `text` in `target` (null: not a one-to-one chat). */
    changed(text: string, target: TypingTarget | null): void {
      if (!target || !target.conversationId || !target.userId || !text.trim()) {
        stop()
        return
      }
      const time = now()
      const sameTarget = out && out.conversationId === target.conversationId && out.userId === target.userId
      if (!out || !sameTarget || time - out.at >= TYPING_RESEND_MS) {
        if (out && !sameTarget) stop()
        out = { ...target, at: time }
        emit({ ...target, isTyping: true })
      }
      restartTimer()
    },
    /** The draft stayed the same while the editor is focused and holds text: keep the signal alive. */
    keepAlive(): void {
      if (out) restartTimer()
    },
    stop,
    get active(): boolean {
      return out !== null
    },
  }
}

export type TypingSignal = ReturnType<typeof createTypingSignal>
