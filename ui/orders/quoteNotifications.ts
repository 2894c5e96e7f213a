// What follows a change of quotes or splits made in this window: the quote lists and the chat reload
// through `bv:order-quotes-changed`, and the live states of chat cards are asked again.
import { businessCardStateCache, notifyOrderQuotesChanged } from './cardStates'

export function invalidateCardStates(): void {
  businessCardStateCache.invalidate()
}

/** After an accept only the lists change; after a payment, a cancel or a withdrawal the cards do too. */
export function quotesChanged(options: { cards: boolean }): void {
  if (options.cards) invalidateCardStates()
  notifyOrderQuotesChanged()
}
