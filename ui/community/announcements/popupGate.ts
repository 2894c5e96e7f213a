// The announcement popup asks the server once per page life, however often the home view mounts its
// host again (an account switch remounts the home view within the same page).
let asked = false

/** True for the first caller of the page life, false afterwards. */
export function claimPopupQuestion(): boolean {
  if (asked) return false
  asked = true
  return true
}

export function resetPopupQuestionForTests(): void {
  asked = false
}
