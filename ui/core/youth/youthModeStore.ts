// The youth-mode state of this window and the usage heartbeat. The server counts usage from the seconds
// the client reports while it is visible, enabled and not locked; one timer paces the reports and brings
// the lock about a second after the budget runs out. A session epoch separates accounts: an answer that
// started before the last `reset` is dropped.
import { computed, reactive } from 'vue'
import { MINOR_MODE_STATUS_EVENT } from '@/core/events'
import { emit, isShellRuntime } from '@/core/shell'
import { storage, StorageKeys } from '@/core/storage'
import { youthModeRepository } from './youthModeRepository'
import { defaultYouthStatus, isLocked, type YouthModeStatus } from './youthModeStatus'

const MAX_BEAT_SECONDS = 90
const BEAT_INTERVAL_MS = 60_000
// A failed first status read is tried again after 2 s, 4 s, 8 s ... and then once a minute, until the
// state is known: the guard lets actions through only while it is not.
const FIRST_RETRY_MS = 2_000
const MAX_RETRY_MS = 60_000
const PROMPT_DAY_PREFIX = 'minor_mode_prompt_day_v1::'
const FORCED_NOTICE_PREFIX = 'minor_mode_forced_notice_v1::'

const state = reactive({ status: defaultYouthStatus(), loaded: false })

let epoch = 0
let timer: ReturnType<typeof setTimeout> | null = null
let visible = true
let listening = false
let countingSince: number | null = null
let lastEmitted: boolean | null = null

function counting(): boolean {
  return visible && state.status.enabled && !isLocked(state.status)
}

function clearTimer(): void {
  if (timer !== null) clearTimeout(timer)
  timer = null
}

/** The delay before the next beat, or null when none is due. */
export function heartbeatDelayMs(status: YouthModeStatus, loaded: boolean, pageVisible: boolean): number | null {
  if (!loaded || !status.enabled || !pageVisible) return null
  const countingNow = pageVisible && status.enabled && !isLocked(status)
  if (countingNow && status.remainingSeconds < 60) return (Math.min(Math.max(status.remainingSeconds, 1), 60) + 1) * 1000
  return BEAT_INTERVAL_MS
}

function schedule(): void {
  clearTimer()
  const delay = heartbeatDelayMs(state.status, state.loaded, visible)
  if (delay === null) return
  timer = setTimeout(() => {
    timer = null
    void beat()
  }, delay)
}

function announce(enabled: boolean): void {
  if (lastEmitted === enabled) return
  lastEmitted = enabled
  if (!isShellRuntime()) return
  void emit(MINOR_MODE_STATUS_EVENT, { enabled }).catch(() => {})
}

function apply(status: YouthModeStatus): YouthModeStatus {
  state.status = status
  state.loaded = true
  if (counting()) countingSince ??= Date.now()
  else countingSince = null
  schedule()
  announce(status.enabled)
  return status
}

async function beat(): Promise<void> {
  if (!state.loaded || !state.status.enabled) return
  const mine = epoch
  let call: Promise<YouthModeStatus>
  if (counting()) {
    const now = Date.now()
    const elapsed = Math.min(MAX_BEAT_SECONDS, Math.max(0, Math.floor((now - (countingSince ?? now)) / 1000)))
    countingSince = now
    call = elapsed > 0 ? youthModeRepository.heartbeat(elapsed) : youthModeRepository.status()
  } else {
    call = youthModeRepository.status()
  }
  try {
    const status = await call
    if (mine === epoch) apply(status)
  } catch {
    if (mine === epoch) schedule()
  }
}

function onVisibilityChange(): void {
  const nowVisible = document.visibilityState !== 'hidden'
  if (nowVisible === visible) return
  if (nowVisible) {
    visible = true
    if (state.loaded) void load().catch(() => {})
    return
  }
  // The final beat reports the time up to now while the page still counts as visible; then the
  // hidden page neither counts nor beats.
  void beat()
  visible = false
  clearTimer()
  countingSince = null
}

async function load(): Promise<YouthModeStatus> {
  const mine = epoch
  try {
    const status = await youthModeRepository.status()
    if (mine === epoch) apply(status)
    return status
  } catch (error) {
    if (mine === epoch) schedule()
    throw error
  }
}

let retryTimer: ReturnType<typeof setTimeout> | null = null
let stopRetry: (() => void) | null = null

/** Waits before the next try; false when a reset came first (the account left). */
function retryWait(ms: number): Promise<boolean> {
  return new Promise((resolve) => {
    stopRetry = () => resolve(false)
    retryTimer = setTimeout(() => {
      retryTimer = null
      stopRetry = null
      resolve(true)
    }, ms)
  })
}

function cancelRetry(): void {
  if (retryTimer !== null) clearTimeout(retryTimer)
  retryTimer = null
  stopRetry?.()
  stopRetry = null
}

/** The first status read, tried again with back-off until it succeeds or the session ends. */
async function loadUntilKnown(): Promise<YouthModeStatus> {
  const mine = epoch
  for (let delay = FIRST_RETRY_MS; ; delay = Math.min(delay * 2, MAX_RETRY_MS)) {
    try {
      return await load()
    } catch (error) {
      if (mine !== epoch) throw error
      // Another read (the youth-mode page, a visibility reload) may have brought the state meanwhile.
      if (state.loaded) return state.status
      if (!(await retryWait(delay)) || mine !== epoch) throw error
      if (state.loaded) return state.status
    }
  }
}

async function guarded(call: Promise<YouthModeStatus>): Promise<YouthModeStatus> {
  const mine = epoch
  const status = await call
  if (mine === epoch) apply(status)
  return status
}

function chatUserId(): string {
  return (storage.get(StorageKeys.imUserId) ?? '').trim()
}

function localDay(date = new Date()): string {
  return `${date.getFullYear()}-${String(date.getMonth() + 1).padStart(2, '0')}-${String(date.getDate()).padStart(2, '0')}`
}

export const youthModeStore = {
  get status(): YouthModeStatus {
    return state.status
  },
  get loaded(): boolean {
    return state.loaded
  },
  restricted: computed(() => state.status.enabled),
  locked: computed(() => isLocked(state.status)),
  /** Reads the status for this window, trying again until it is known; rejects only when a reset came first. */
  start(): Promise<YouthModeStatus> {
    if (!listening && typeof document !== 'undefined') {
      listening = true
      document.addEventListener('visibilitychange', onVisibilityChange)
      visible = document.visibilityState !== 'hidden'
    }
    return loadUntilKnown()
  },
  load,
  enable: (password: string, confirmPassword: string) => guarded(youthModeRepository.enable(password, confirmPassword)),
  disable: (password: string) => guarded(youthModeRepository.disable(password)),
  unlock: (password: string) => guarded(youthModeRepository.unlock(password)),
  requestReset: (smsCode: string) => guarded(youthModeRepository.requestReset(smsCode)),
  sendResetSmsCode: () => youthModeRepository.sendResetSmsCode(),
  shouldShowDailyPrompt(): boolean {
    const uid = chatUserId()
    if (!state.loaded || state.status.enabled || !state.status.promptEnabled) return false
    return storage.get(PROMPT_DAY_PREFIX + uid) !== localDay()
  },
  markDailyPromptShown(): void {
    storage.set(PROMPT_DAY_PREFIX + chatUserId(), localDay())
  },
  shouldShowForcedNotice(): boolean {
    if (!state.loaded || !state.status.forced || state.status.passwordSet) return false
    return storage.get(FORCED_NOTICE_PREFIX + chatUserId()) !== '1'
  },
  markForcedNoticeShown(): void {
    storage.set(FORCED_NOTICE_PREFIX + chatUserId(), '1')
  },
  reset(): void {
    epoch += 1
    clearTimer()
    cancelRetry()
    if (listening && typeof document !== 'undefined') document.removeEventListener('visibilitychange', onVisibilityChange)
    listening = false
    visible = true
    state.status = defaultYouthStatus()
    state.loaded = false
    countingSince = null
    lastEmitted = null
  },
}
