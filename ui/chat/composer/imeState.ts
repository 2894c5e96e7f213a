// Whether an input method is composing. Chromium reports the closing Enter with `isComposing` true;
// WebKit ends the composition first and then delivers that Enter with `isComposing` false and keyCode
// 229. The composer therefore keeps its own flag from `compositionstart` to `compositionend`, and takes
// a key with keyCode 229 as the one that closes a composition. Any later key is an ordinary key: an
// Enter pressed right after a commit sends or breaks the line like any other.

export interface ImeKey {
  isComposing?: boolean
  keyCode?: number
}

export function createImeState() {
  let composing = false
  return {
    get composing(): boolean {
      return composing
    },
    start(): void {
      composing = true
    },
    end(): void {
      composing = false
    },
    /**
     * "composing" while the input method still owns the key (its default must run), "tail" for the key
     * that closes a composition already ended (it must do nothing at all), else "none".
     */
    keyPhase(event: ImeKey): 'composing' | 'tail' | 'none' {
      if (composing || event.isComposing === true) return 'composing'
      if (event.keyCode === 229) return 'tail'
      return 'none'
    },
  }
}
