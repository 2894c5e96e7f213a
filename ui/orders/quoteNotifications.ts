// What follows a change of quotes or splits made in this window: the quote lists and the chat reload
// through `bv:order-quotes-changed`, and the live states of chat cards are asked again.
import { ORDER_QUOTES_CHANGED_EVENT } from '@/core/events'

let invalidateCards: () => void = () => {}

/** The chat's card-state cache registers how its states are dropped. */
export function setCardStateInvalidator(invalidate: () => void): void {
  invalidateCards = invalidate
}

export function invalidateCardStates(): void {
  invalidateCards()
}

/** After an accept only the lists change; after a payment, a cancel or a withdrawal the cards do too. */
export function quotesChanged(options: { cards: boolean }): void {
  if (options.cards) invalidateCards()
  window.dispatchEvent(new CustomEvent(ORDER_QUOTES_CHANGED_EVENT))
}
