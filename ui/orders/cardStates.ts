// Live states of the quote and split cards shown in chat. A card message keeps the status it had when the
// server wrote it; the chat shows the current one instead, asked from the server in batches and kept for
// a short while. Also the three window events with which cards and other views ask the home shell to open
// a workbench, or tell each other that quotes changed.
import { ref } from 'vue'
import { ApiPath } from '@/core/apiPath'
import { callApi } from '@/core/apiCall'
import { asObject, decodeData, text } from '@/core/envelope'
import { ORDER_QUOTES_CHANGED_EVENT } from '@/core/events'
import { http } from '@/core/http'

export type CardStateTone = 'active' | 'success' | 'closed'

export interface CardStateLabel {
  label: string
  tone: CardStateTone
}

export const quoteCardStateLabels: Readonly<Record<string, CardStateLabel>> = {
  REQUESTED: { label: '待报价', tone: 'active' },
  SENT: { label: '待支付', tone: 'active' },
  PAID: { label: '已支付', tone: 'success' },
  CANCELLED: { label: '已取消', tone: 'closed' },
  EXPIRED: { label: '已过期', tone: 'closed' },
}

export const splitCardStateLabels: Readonly<Record<string, CardStateLabel>> = {
  PENDING: { label: '待回应', tone: 'active' },
  ACCEPTED: { label: '已接受', tone: 'success' },
  ORDER_CLOSED: { label: '订单已结束', tone: 'closed' },
  INVALID: { label: '已失效', tone: 'closed' },
}

/** The fields of a split invitation card that name it to the server. */
export interface SplitCardRef {
  orderId: string
  slotNo: number
  invitee?: string
  invitedAt?: string | number | null
}

/** The fields of an order-progress card that can make the cached states stale. */
export interface ProgressCardRef {
  orderId: string
  action: string
  atMs: number
}

export const CARD_STATE_FRESH_MS = 30_000
export const CARD_STATE_BATCH = 50
export const PROGRESS_NOTE_WINDOW_MS = 120_000
/** Distinct progress notes remembered; the oldest are forgotten first. */
export const PROGRESS_NOTES_KEPT = 500

const blankIfAbsent = (value: unknown): string => (value === undefined || value === null ? '' : String(value))

export function splitCardKey(card: SplitCardRef): string {
  return [blankIfAbsent(card.orderId), blankIfAbsent(card.slotNo), blankIfAbsent(card.invitee), blankIfAbsent(card.invitedAt)].join(':')
}

// ---- Server calls ----

export const cardStateRepository = {
  async quoteCardStates(ids: readonly string[]): Promise<Map<string, string>> {
    if (ids.length === 0) return new Map()
    return callApi('获取报价卡片状态失败', () => http.get(ApiPath.orderQuoteCardStates, { params: { ids: ids.join(',') } }), (body) => {
      const data = decodeData(body, '获取报价卡片状态失败')
      const states = new Map<string, string>()
      if (!Array.isArray(data)) return states
      for (const item of data) {
        const row = asObject(item)
        const id = text(row?.quoteId)
        const status = text(row?.status)
        if (id && status) states.set(id, status)
      }
      return states
    })
  },

  async splitCardStates(cards: readonly SplitCardRef[]): Promise<string[]> {
    if (cards.length === 0) return []
    const body = {
      cards: cards.map((card) => {
        const entry: Record<string, unknown> = { orderId: card.orderId, slotNo: card.slotNo }
        if (blankIfAbsent(card.invitee).trim()) entry.invitee = card.invitee
        if (card.invitedAt !== undefined && card.invitedAt !== null && card.invitedAt !== '') entry.invitedAt = card.invitedAt
        return entry
      }),
    }
    return callApi('获取分份卡片状态失败', () => http.post(ApiPath.orderSplitCardStates, body), (raw) => {
      const data = decodeData(raw, '获取分份卡片状态失败')
      if (!Array.isArray(data)) return []
      return data.map((item) => text(asObject(item)?.state))
    })
  },

  async serviceOrderViewer(orderId: string): Promise<{ viewerRole: string }> {
    return callApi('获取订单详情失败', () => http.get(`${ApiPath.serviceOrders}/${encodeURIComponent(orderId)}`), (body) => {
      const data = asObject(decodeData(body, '获取订单详情失败'))
      return { viewerRole: text(data?.viewerRole).toUpperCase() }
    })
  },
}

// ---- The cache ----

interface Entry {
  value: string
  at: number
}

export interface CardStateCacheDeps {
  quoteStates: (ids: string[]) => Promise<Map<string, string>>
  splitStates: (cards: SplitCardRef[]) => Promise<string[]>
  now: () => number
}

export function createBusinessCardStateCache(deps: CardStateCacheDeps) {
  const revision = ref(0)
  const quotes = new Map<string, Entry>()
  const splits = new Map<string, Entry>()
  const pendingQuotes = new Set<string>()
  const pendingSplits = new Map<string, SplitCardRef>()
  const inFlight = new Map<string, 'quote' | 'split'>()
  const seenProgress = new Set<string>()
  let flushScheduled = false
  // Each invalidation starts a new generation. An answer to a request sent in an older generation may
  // predate the change that caused the invalidation (a payment, a withdrawal), so it is not cached.
  let generation = 0

  const fresh = (entry: Entry | undefined) => !!entry && deps.now() - entry.at < CARD_STATE_FRESH_MS
  const flightKey = (kind: 'quote' | 'split', key: string) => `${kind}\u0000${key}`

  function schedule(): void {
    if (flushScheduled) return
    flushScheduled = true
    queueMicrotask(flush)
  }

  function flush(): void {
    flushScheduled = false
    const quoteBatch = [...pendingQuotes].slice(0, CARD_STATE_BATCH)
    for (const id of quoteBatch) pendingQuotes.delete(id)
    const splitBatch = [...pendingSplits].slice(0, CARD_STATE_BATCH)
    for (const [key] of splitBatch) pendingSplits.delete(key)
    if (pendingQuotes.size > 0 || pendingSplits.size > 0) schedule()
    if (quoteBatch.length) void loadQuotes(quoteBatch)
    if (splitBatch.length) void loadSplits(splitBatch)
  }

  async function loadQuotes(ids: string[]): Promise<void> {
    const started = generation
    for (const id of ids) inFlight.set(flightKey('quote', id), 'quote')
    try {
      const states = await deps.quoteStates(ids)
      if (started !== generation) return
      const at = deps.now()
      for (const id of ids) quotes.set(id, { value: states.get(id) ?? '', at })
      revision.value += 1
    } catch {
      // The cards keep what they showed; the next bubble that asks requests again.
    } finally {
      if (started === generation) for (const id of ids) inFlight.delete(flightKey('quote', id))
    }
  }

  async function loadSplits(batch: [string, SplitCardRef][]): Promise<void> {
    const started = generation
    for (const [key] of batch) inFlight.set(flightKey('split', key), 'split')
    try {
      const states = await deps.splitStates(batch.map(([, card]) => card))
      if (started !== generation) return
      const at = deps.now()
      batch.forEach(([key], index) => splits.set(key, { value: states[index] ?? '', at }))
      revision.value += 1
    } catch {
      // As above.
    } finally {
      if (started === generation) for (const [key] of batch) inFlight.delete(flightKey('split', key))
    }
  }

  function labelOf(table: Readonly<Record<string, CardStateLabel>>, entry: Entry | undefined): CardStateLabel | null {
    if (!entry) return null
    return table[entry.value.trim().toUpperCase()] ?? null
  }

  function invalidate(): void {
    if (quotes.size === 0 && splits.size === 0 && inFlight.size === 0) return
    generation += 1
    quotes.clear()
    splits.clear()
    inFlight.clear()
    revision.value += 1
  }

  return {
    revision,
    quote(quoteId: string): CardStateLabel | null {
      return labelOf(quoteCardStateLabels, quotes.get(String(quoteId ?? '').trim()))
    },
    split(card: SplitCardRef): CardStateLabel | null {
      return labelOf(splitCardStateLabels, splits.get(splitCardKey(card)))
    },
    requestQuote(quoteId: string): void {
      const id = String(quoteId ?? '').trim()
      if (!id || fresh(quotes.get(id)) || inFlight.has(flightKey('quote', id))) return
      pendingQuotes.add(id)
      schedule()
    },
    requestSplit(card: SplitCardRef): void {
      if (!String(card.orderId ?? '').trim() || !(Number(card.slotNo) > 0)) return
      const key = splitCardKey(card)
      if (fresh(splits.get(key)) || inFlight.has(flightKey('split', key))) return
      pendingSplits.set(key, card)
      schedule()
    },
    invalidate,
    noteProgress(card: ProgressCardRef): void {
      const action = String(card.action ?? '')
      if (!action.startsWith('SPLIT_') && action !== 'QUOTE_PAID') return
      const atMs = Number(card.atMs)
      if (!(atMs > 0) || deps.now() - atMs > PROGRESS_NOTE_WINDOW_MS) return
      const key = `${card.orderId}:${action}:${atMs}`
      if (seenProgress.has(key)) return
      seenProgress.add(key)
      if (seenProgress.size > PROGRESS_NOTES_KEPT) seenProgress.delete(seenProgress.values().next().value as string)
      queueMicrotask(invalidate)
    },
    /** Forgets everything, the seen progress notes included (sign-out, account switch). */
    reset(): void {
      invalidate()
      seenProgress.clear()
      pendingQuotes.clear()
      pendingSplits.clear()
    },
  }
}

export type BusinessCardStateCache = ReturnType<typeof createBusinessCardStateCache>

export const businessCardStateCache: BusinessCardStateCache = createBusinessCardStateCache({
  quoteStates: (ids) => cardStateRepository.quoteCardStates(ids),
  splitStates: (cards) => cardStateRepository.splitCardStates(cards),
  now: () => Date.now(),
})

// ---- Window events ----

export const OPEN_WORKBENCH_ORDER_EVENT = 'bv:open-workbench-order'
export const OPEN_HR_WORKBENCH_EVENT = 'bv:open-hr-workbench'

export type HrWorkbenchTarget = { view: 'relations' } | { view: 'relation'; id: string } | { view: 'application'; id: string } | { view: 'dashboard' }

export function openWorkbenchOrder(orderId: string): void {
  window.dispatchEvent(new CustomEvent(OPEN_WORKBENCH_ORDER_EVENT, { detail: { orderId } }))
}

export function openHrWorkbench(target: HrWorkbenchTarget): void {
  window.dispatchEvent(new CustomEvent(OPEN_HR_WORKBENCH_EVENT, { detail: target }))
}

export function notifyOrderQuotesChanged(): void {
  window.dispatchEvent(new Event(ORDER_QUOTES_CHANGED_EVENT))
}
