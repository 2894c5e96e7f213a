// Enter in a form's fields submits it, except while an input method is still composing (Enter then
// confirms the composed text).

/** A keydown handler that runs `action` on Enter and keeps the key from doing anything else. */
export function onEnterKey(action: () => unknown): (event: KeyboardEvent) => void {
  return (event) => {
    if (event.key !== 'Enter' || event.isComposing) return
    event.preventDefault()
    void action()
  }
}
