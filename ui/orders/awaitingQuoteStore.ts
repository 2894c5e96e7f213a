// The buyers whose consultation waits for reception by the order service, as a map from the buyer's chat
// user id to the consultation's id. Only accounts holding the order-service role ask. One refresh runs at
// a time and a call during a run queues exactly one more; an answer is kept only when no newer refresh
// started and the role is still held when it arrives.
import { reactive, watch } from 'vue'
import { isUnacceptedConsultation, orderQuoteRepository, type OrderQuote } from './orderQuoteRepository'
import { staffCapabilitiesStore } from './staffCapabilitiesStore'

export const AWAITING_REFRESH_DELAY_MS = 800

const state = reactive({ quoteByPeer: new Map<string, string>() })
let sequence = 0
let running: Promise<void> | null = null
let again = false
let soonTimer: ReturnType<typeof setTimeout> | null = null

function peerKey(value: unknown): string {
  return String(value ?? '').trim()
}

/** The waiting consultations of an answer keyed by their buyer's chat user id. */
export function awaitingMap(quotes: readonly OrderQuote[]): Map<string, string> {
  const map = new Map<string, string>()
  for (const quote of quotes) {
    if (isUnacceptedConsultation(quote) && quote.buyerImUserId) map.set(quote.buyerImUserId, quote.id)
  }
  return map
}

async function loadOnce(): Promise<void> {
  const mine = ++sequence
  if (!staffCapabilitiesStore.isOrderService.value) {
    state.quoteByPeer = new Map()
    return
  }
  try {
    const quotes = await orderQuoteRepository.awaitingAccept()
    if (mine !== sequence || !staffCapabilitiesStore.isOrderService.value) return
    state.quoteByPeer = awaitingMap(quotes)
  } catch {
    // The marks stay as they were; the next refresh tries again.
  }
}

function refresh(): Promise<void> {
  if (running) {
    again = true
    return running
  }
  running = (async () => {
    do {
      again = false
      await loadOnce()
    } while (again)
  })().finally(() => {
    running = null
  })
  return running
}

export const awaitingQuoteStore = {
  /** Buyer chat user id → the id of the consultation that waits for reception. */
  get quoteByPeer(): ReadonlyMap<string, string> {
    return state.quoteByPeer
  },
  awaiting(buyerImUserId: string): boolean {
    const id = peerKey(buyerImUserId)
    return Boolean(id) && state.quoteByPeer.has(id)
  },
  refresh,
  refreshSoon(): void {
    if (soonTimer) clearTimeout(soonTimer)
    soonTimer = setTimeout(() => {
      soonTimer = null
      void refresh()
    }, AWAITING_REFRESH_DELAY_MS)
  },
  remove(buyerImUserId: string): void {
    const id = peerKey(buyerImUserId)
    if (!state.quoteByPeer.has(id)) return
    const next = new Map(state.quoteByPeer)
    next.delete(id)
    state.quoteByPeer = next
  },
  reset(): void {
    if (soonTimer) clearTimeout(soonTimer)
    soonTimer = null
    sequence += 1
    state.quoteByPeer = new Map()
  },
}

// A change of the staff role refreshes at once: gaining it loads the waiting buyers, losing it clears them.
watch(staffCapabilitiesStore.isOrderService, () => void refresh())
