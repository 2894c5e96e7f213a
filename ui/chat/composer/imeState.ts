// Whether an input method is composing. Chromium reports the closing Enter with `isComposing` true;
// WebKit ends the composition first and then delivers that Enter with `isComposing` false and keyCode
// 229. The composer therefore keeps its own flag from `compositionstart` until the key press that
// follows `compositionend` has passed (or a moment later, when no key press follows at all).

export const COMPOSITION_TAIL_MS = 1000

export interface ImeKey {
  isComposing?: boolean
  keyCode?: number
}

export function createImeState(now: () => number = () => Date.now()) {
  let composing = false
  let endedAt: number | null = null
  return {
    get composing(): boolean {
      return composing
    },
    start(): void {
      composing = true
      endedAt = null
    },
    end(): void {
      composing = false
      endedAt = now()
    },
    /** Called for every key press: true while the key belongs to a composition. Clears the tail flag. */
    keyIsComposing(event: ImeKey): boolean {
      return this.keyPhase(event) !== 'none'
    },
    /**
     * "composing" while the input method still owns the key (its default must run), "tail" for the key
     * that closes a composition already ended (it must do nothing at all), else "none".
     */
    keyPhase(event: ImeKey): 'composing' | 'tail' | 'none' {
      const tail = endedAt !== null && now() - endedAt <= COMPOSITION_TAIL_MS
      endedAt = null
      if (composing || event.isComposing === true) return 'composing'
      if (tail || event.keyCode === 229) return 'tail'
      return 'none'
    },
    reset(): void {
      composing = false
      endedAt = null
    },
  }
}

export type ImeState = ReturnType<typeof createImeState>
