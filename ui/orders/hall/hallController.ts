// The order hall's data and timing, apart from its view: the list of open orders, polling (20 s, or 60 s
// once the hall's realtime channel is joined), one quiet refresh 800 ms after the last relevant signal,
// one quiet refresh at a time with one queued re-run, and grabbing. A hidden hall tells the server it left;
// an unmounted one leaves the channel too.
import { shallowRef, ref } from 'vue'
import { HALL_SIGNAL_SCHEMA, type RealtimeSignal } from '@/im'
import type { ServiceOrder } from '../serviceOrder'
import type { HallChannel } from '../serviceOrderRepository'

export const HALL_POLL_MS = 20_000
export const HALL_JOINED_POLL_MS = 60_000
export const HALL_SIGNAL_DELAY_MS = 800

export interface HallDeps {
  hall(): Promise<ServiceOrder[]>
  hallChannel(): Promise<HallChannel>
  leaveHall(): Promise<void>
  grab(order: Pick<ServiceOrder, 'id' | 'version'>): Promise<ServiceOrder>
  joinRealtimeChannel(groupId: string): Promise<boolean>
  leaveRealtimeChannel(groupId: string): Promise<void>
  onRealtimeSignal(schema: string, handler: (signal: RealtimeSignal) => void): () => void
  onRealtimeReconnected(handler: () => void): () => void
  pageVisible(): boolean
}

export type GrabOutcome = { ok: true; order: ServiceOrder } | { ok: false; error: unknown }

function signalText(value: unknown): string {
  return typeof value === 'string' || typeof value === 'number' ? String(value).trim() : ''
}

/** Whether a hall signal concerns this viewer: a new order in one of its scopes, or the close of a listed order. */
export function isRelevantHallSignal(signal: RealtimeSignal, scopes: ReadonlySet<string>, listedIds: ReadonlySet<string>): boolean {
  if (signal.schema !== HALL_SIGNAL_SCHEMA) return false
  const event = signalText(signal.event).toUpperCase()
  if (event === 'OPEN') {
    const gameId = signalText(signal.gameId)
    const serviceType = signalText(signal.serviceType).toUpperCase()
    return Boolean(gameId && serviceType) && scopes.has(`${gameId}#${serviceType}`)
  }
  if (event === 'CLOSED') {
    const orderId = signalText(signal.orderId)
    return Boolean(orderId) && listedIds.has(orderId)
  }
  return false
}

export function createHallController(deps: HallDeps) {
  const rows = shallowRef<ServiceOrder[]>([])
  const loading = ref(false)
  const error = ref('')
  const grabbingId = ref('')
  const joined = ref(false)

  let mounted = false
  let active = true
  let quietRunning = false
  let quietAgain = false
  let pollTimer: ReturnType<typeof setInterval> | null = null
  let signalTimer: ReturnType<typeof setTimeout> | null = null
  let lastSignalAt = 0
  let channel: HallChannel | null = null
  let channelGroup = ''
  const releases: (() => void)[] = []
  // The ids of the listed orders, rebuilt only when the list changes: a burst of signals reads it often.
  let listedIds: Set<string> | null = null

  function setRows(list: ServiceOrder[]): void {
    rows.value = list
    listedIds = null
  }

  function visible(): boolean {
    return mounted && active && deps.pageVisible()
  }

  function startPolling(period: number): void {
    if (pollTimer) clearInterval(pollTimer)
    pollTimer = setInterval(() => void quietRefresh(), period)
  }

  async function fullLoad(): Promise<void> {
    loading.value = true
    error.value = ''
    try {
      const list = await deps.hall()
      if (mounted) setRows(list)
    } catch (failure) {
      error.value = failure instanceof Error && failure.message ? failure.message : '获取接单大厅失败'
      throw failure
    } finally {
      loading.value = false
    }
  }

  async function quietRefresh(): Promise<void> {
    if (quietRunning) {
      quietAgain = true
      return
    }
    if (!visible() || loading.value || grabbingId.value) return
    quietRunning = true
    try {
      const list = await deps.hall()
      if (mounted && !grabbingId.value) {
        setRows(list)
        error.value = ''
      }
    } catch {
      // Quiet refreshes keep the last list.
    } finally {
      quietRunning = false
    }
    if (quietAgain) {
      quietAgain = false
      await quietRefresh()
    }
  }

  function onSignal(signal: RealtimeSignal): void {
    if (!channel) return
    listedIds ??= new Set(rows.value.map((order) => order.id))
    if (!isRelevantHallSignal(signal, channel.scopes, listedIds)) return
    // Each relevant signal restarts the delay. One timer serves a whole burst: when it fires early it
    // waits out the rest of the delay since the last signal instead of being re-armed per signal.
    lastSignalAt = Date.now()
    if (!signalTimer) armSignalTimer(HALL_SIGNAL_DELAY_MS)
  }

  function armSignalTimer(delay: number): void {
    signalTimer = setTimeout(() => {
      const waited = Date.now() - lastSignalAt
      if (waited < HALL_SIGNAL_DELAY_MS) {
        armSignalTimer(HALL_SIGNAL_DELAY_MS - waited)
        return
      }
      signalTimer = null
      void quietRefresh()
    }, delay)
  }

  async function joinChannel(): Promise<void> {
    try {
      const answer = await deps.hallChannel()
      if (!mounted) return
      channel = answer
      if (!answer.groupId) return
      const ok = await deps.joinRealtimeChannel(answer.groupId)
      if (!mounted) {
        if (ok) await deps.leaveRealtimeChannel(answer.groupId)
        return
      }
      if (ok) {
        channelGroup = answer.groupId
        joined.value = true
        startPolling(HALL_JOINED_POLL_MS)
      }
    } catch {
      // Without the channel the hall keeps polling every 20 s.
    }
  }

  function onVisibilityChange(): void {
    if (!mounted) return
    if (visible()) void quietRefresh()
    else void deps.leaveHall()
  }

  return {
    rows,
    loading,
    error,
    grabbingId,
    joined,
    /** Mounting: first load, polling, subscriptions, then the channel. */
    async mount(options: { active: boolean }): Promise<void> {
      mounted = true
      active = options.active
      const first = fullLoad().catch(() => {})
      startPolling(HALL_POLL_MS)
      releases.push(deps.onRealtimeSignal(HALL_SIGNAL_SCHEMA, onSignal))
      releases.push(deps.onRealtimeReconnected(() => void quietRefresh()))
      await Promise.all([first, joinChannel()])
    },
    /** A full load ("刷新", "重试", after a grab): answers the failure's text, empty on success. */
    reload(): Promise<string> {
      return fullLoad().then(
        () => '',
        () => error.value,
      )
    },
    quietRefresh,
    onSignal,
    setActive(value: boolean): void {
      if (active === value) return
      active = value
      onVisibilityChange()
    },
    onVisibilityChange,
    /** Grabs one order; only one grab runs at a time. Always ends with a full load. */
    async grab(order: ServiceOrder): Promise<GrabOutcome | null> {
      if (grabbingId.value) return null
      grabbingId.value = order.id
      let outcome: GrabOutcome
      try {
        outcome = { ok: true, order: await deps.grab(order) }
      } catch (failure) {
        outcome = { ok: false, error: failure }
      }
      grabbingId.value = ''
      await fullLoad().catch(() => {})
      return outcome
    },
    unmount(): void {
      mounted = false
      if (pollTimer) clearInterval(pollTimer)
      pollTimer = null
      if (signalTimer) clearTimeout(signalTimer)
      signalTimer = null
      for (const release of releases.splice(0)) release()
      if (channelGroup) void deps.leaveRealtimeChannel(channelGroup)
      channelGroup = ''
      joined.value = false
      void deps.leaveHall()
    },
  }
}

export type HallController = ReturnType<typeof createHallController>
