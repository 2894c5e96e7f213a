// Asks the home view to open the one-to-one chat with a user (by chat user id).
export const OPEN_C2C_EVENT = 'bv:open-c2c'

export function openC2cChat(imUserId: string): void {
  const id = (imUserId ?? '').trim()
  if (!id) return
  window.dispatchEvent(new CustomEvent(OPEN_C2C_EVENT, { detail: id }))
}
