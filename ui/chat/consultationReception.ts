// Receiving a waiting consultation: only the user's own opening of a one-to-one chat accepts it, and only
// when that peer is still the open one once the lookup answers. A prefetch, a refresh or a background
// load never gets here, and a switch to another chat before the lookup answers accepts nothing.
import { shallowRef } from 'vue'
import { ORDER_QUOTES_CHANGED_EVENT } from '@/core/events'
import { isUnacceptedConsultation, type OrderQuote } from '@/orders'

export interface ReceptionDeps {
  isOrderService(): boolean
  isOfficialPeer(peer: string): boolean
  /** The peer of the open one-to-one chat, "" when none. */
  openPeer(): string
  consultWith(peer: string): Promise<OrderQuote | null>
  accept(quote: OrderQuote): Promise<OrderQuote>
  removeAwaiting(peer: string): void
  bumpNoticeRevision(): void
  notify: { success(text: string): void; error(text: string): void }
  dispatch?: (event: Event) => void
}

export function createConsultationReception(deps: ReceptionDeps) {
  let seq = 0
  // Reactive, so the chat pane's summary strip and buttons follow the loaded consultation.
  const current = shallowRef<OrderQuote | null>(null)
  const dispatch = deps.dispatch ?? ((event: Event) => window.dispatchEvent(event))

  async function lookup(peer: string): Promise<{ quote: OrderQuote | null; current: boolean }> {
    const mine = ++seq
    let quote: OrderQuote | null = null
    if (peer && deps.isOrderService() && !deps.isOfficialPeer(peer)) {
      quote = await deps.consultWith(peer).catch(() => null)
    }
    const latest = mine === seq
    if (latest) current.value = quote
    return { quote, current: latest }
  }

  return {
    get consultation(): OrderQuote | null {
      return current.value
    },
    /** Forgets the consultation (it ended). */
    forget(): void {
      seq += 1
      current.value = null
    },
    lookup,
    /** The user opened the one-to-one chat with `peer`. */
    async opened(peer: string): Promise<void> {
      current.value = null
      const { quote, current: latest } = await lookup(peer)
      if (!latest || deps.openPeer() !== peer) return
      if (!quote || !isUnacceptedConsultation(quote)) {
        if (peer) deps.removeAwaiting(peer)
        return
      }
      try {
        const accepted = await deps.accept(quote)
        deps.removeAwaiting(peer)
        if (deps.openPeer() === peer) current.value = accepted
        dispatch(new CustomEvent(ORDER_QUOTES_CHANGED_EVENT))
        deps.bumpNoticeRevision()
        deps.notify.success('已接待，欢迎语已发给对方')
      } catch (error) {
        deps.notify.error(error instanceof Error && error.message.trim() ? error.message : '接待咨询失败')
      }
    },
    reset(): void {
      seq += 1
      current.value = null
    },
  }
}
