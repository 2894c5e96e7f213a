// The control over the live states of quote and split cards: a test sets the state a card answers
// (whatever the stored quote or split says) and can hold the next answers back, to show what a card does
// while its state is on the way or after it changed behind the reader's back. Both card-state routes ask
// here before they answer.
import type { StandinApi } from './api'
import type { StandinState } from './state'

interface CardStateControl {
  /** quote id → status answered for it. */
  quotes: Map<string, string>
  /** "orderId/slotNo" → state answered for that split card. */
  splits: Map<string, string>
  delayMs: number
  /** How many of the next card-state answers wait `delayMs`. */
  delayed: number
}

const AREA = 'cardStates'

function controlOf(state: StandinState): CardStateControl {
  let control = state.areas.get(AREA) as CardStateControl | undefined
  if (!control) {
    control = { quotes: new Map(), splits: new Map(), delayMs: 0, delayed: 0 }
    state.areas.set(AREA, control)
  }
  return control
}

export const splitCardKey = (orderId: string, slotNo: unknown) => `${orderId}/${String(slotNo ?? '').trim()}`

export function quoteCardOverride(state: StandinState, quoteId: string): string | undefined {
  return controlOf(state).quotes.get(quoteId)
}

export function splitCardOverride(state: StandinState, orderId: string, slotNo: unknown): string | undefined {
  return controlOf(state).splits.get(splitCardKey(orderId, slotNo))
}

/** Waits before a card-state answer while the control holds answers back. */
export async function holdCardStateAnswer(state: StandinState): Promise<void> {
  const control = controlOf(state)
  if (control.delayed <= 0 || control.delayMs <= 0) return
  control.delayed -= 1
  await new Promise((resolve) => setTimeout(resolve, control.delayMs))
}

function entriesOf(value: unknown): [string, string][] {
  if (!value || typeof value !== 'object') return []
  return Object.entries(value as Record<string, unknown>).map(([key, status]) => [key.trim(), String(status ?? '').trim().toUpperCase()])
}

export function registerCardStateControl(api: StandinApi): void {
  const { state } = api
  state.onReset(AREA, () => state.areas.set(AREA, { quotes: new Map(), splits: new Map(), delayMs: 0, delayed: 0 }))
  /**
   * {quotes?: {id: status}, splits?: {"orderId/slotNo": state}, delayMs?, times?}: the states the card
   * routes answer from now on (an empty status forgets one), and `times` answers (default 1) held `delayMs`.
   */
  api.control('card-states', (body) => {
    const control = controlOf(state)
    for (const [id, status] of entriesOf(body.quotes)) {
      if (status) control.quotes.set(id, status)
      else control.quotes.delete(id)
    }
    for (const [key, status] of entriesOf(body.splits)) {
      if (status) control.splits.set(key, status)
      else control.splits.delete(key)
    }
    if (body.delayMs !== undefined) {
      control.delayMs = Math.max(0, Number(body.delayMs) || 0)
      control.delayed = control.delayMs > 0 ? Math.max(1, Math.floor(Number(body.times ?? 1)) || 1) : 0
    }
    return { quotes: Object.fromEntries(control.quotes), splits: Object.fromEntries(control.splits), delayMs: control.delayMs, delayed: control.delayed }
  })
}
