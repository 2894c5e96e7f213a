// The scan mode of the sign-in view: open a scan session, show its QR code, ask every 2000 ms how it
// stands, and exchange a confirmed session for a sign-in exactly once.
import { computed, ref, shallowRef } from 'vue'
import { storage, StorageKeys } from '@/core/storage'
import { authRepository, GRANT_SCAN, type LoginAnswer, type LoginResult, type ScanLoginSession, type ScanLoginStatus } from './authRepository'
import { completeSignIn } from './session'

export const SCAN_POLL_MS = 2000
export const SCAN_CLIENT_TYPE = 'desktop'
export const SCAN_CLIENT_NAME = 'Orvane桌面端'

export interface ScanLoginDeps {
  createSession(input: { clientType: string; clientName: string }): Promise<ScanLoginSession>
  getStatus(input: { sid: string; secret: string }): Promise<ScanLoginStatus>
  exchange(input: { sid: string; secret: string }): Promise<LoginAnswer>
  saveLoginResult(result: LoginResult): void
  completeSignIn(result: LoginResult): Promise<unknown>
  qrDataUrl(text: string): Promise<string>
}

async function defaultQrDataUrl(text: string): Promise<string> {
  const QRCode = await import('qrcode')
  return QRCode.toDataURL(text, { errorCorrectionLevel: 'H', margin: 1, width: 368, color: { dark: '#18182A', light: '#FFFFFF' } })
}

export const defaultScanLoginDeps: ScanLoginDeps = {
  createSession: (input) => authRepository.createScanLoginSession(input),
  getStatus: (input) => authRepository.getScanLoginStatus(input),
  exchange: (input) => authRepository.exchangeScanLoginToken(input),
  saveLoginResult: (result) => authRepository.saveLoginResult(result),
  completeSignIn: (result) => completeSignIn(result),
  qrDataUrl: defaultQrDataUrl,
}

function messageOf(error: unknown, fallback: string): string {
  const message = error instanceof Error ? error.message.trim() : typeof error === 'string' ? error.trim() : ''
  return message || fallback
}

export interface ScanLoginOptions {
  /** Whether the view still shows the scan mode. */
  active: () => boolean
  onSignedIn: () => void
  deps?: ScanLoginDeps
}

export function useScanLogin(options: ScanLoginOptions) {
  const deps = options.deps ?? defaultScanLoginDeps
  const session = shallowRef<ScanLoginSession | null>(null)
  const status = shallowRef<ScanLoginStatus | null>(null)
  const qrPicture = ref('')
  const busy = ref(false)
  const error = ref('')
  let timer: ReturnType<typeof setInterval> | null = null
  // Each session start gets a new number; answers that belong to an older one are ignored.
  let generation = 0
  let exchanging = false

  const statusText = computed(() => (status.value?.status ?? '').trim())
  const expired = computed(() => statusText.value === 'expired')
  const cancelled = computed(() => statusText.value === 'cancelled')
  const ended = computed(() => expired.value || cancelled.value)

  function stopPolling(): void {
    if (timer !== null) clearInterval(timer)
    timer = null
  }

  function reset(): void {
    stopPolling()
    generation += 1
    exchanging = false
    busy.value = false
    error.value = ''
    qrPicture.value = ''
    session.value = null
    status.value = null
  }

  async function start(): Promise<void> {
    if (busy.value) return
    error.value = ''
    qrPicture.value = ''
    session.value = null
    status.value = null
    stopPolling()
    exchanging = false
    busy.value = true
    const mine = ++generation
    try {
      const created = await deps.createSession({ clientType: SCAN_CLIENT_TYPE, clientName: SCAN_CLIENT_NAME })
      if (mine !== generation || !options.active()) return
      session.value = created
      status.value = { sid: created.sid, status: 'created', expireAtMs: created.expireAtMs }
      const picture = await deps.qrDataUrl(created.qrUrl)
      if (mine !== generation) return
      qrPicture.value = picture
      timer = setInterval(() => void poll(), SCAN_POLL_MS)
    } catch (failure) {
      if (mine === generation) error.value = messageOf(failure, '扫码登录初始化失败')
    } finally {
      if (mine === generation) busy.value = false
    }
  }

  async function poll(): Promise<void> {
    if (!options.active()) {
      stopPolling()
      return
    }
    const current = session.value
    if (!current || exchanging) return
    const mine = generation
    try {
      const answer = await deps.getStatus({ sid: current.sid, secret: current.secret })
      // An answer for a session that is no longer shown changes nothing.
      if (mine !== generation || session.value !== current || exchanging) return
      status.value = answer
      const value = answer.status.trim()
      if (value === 'confirmed') {
        stopPolling()
        exchanging = true
        busy.value = true
        const login = await deps.exchange({ sid: current.sid, secret: current.secret })
        deps.saveLoginResult(login.result)
        storage.set(StorageKeys.lastGrantType, GRANT_SCAN)
        await deps.completeSignIn(login.result)
        storage.set(StorageKeys.autoLoginEnabled, '0')
        storage.remove(StorageKeys.autoLoginUserId)
        if (mine === generation) busy.value = false
        options.onSignedIn()
        return
      }
      if (value === 'cancelled' || value === 'expired' || value === 'consumed') stopPolling()
    } catch (failure) {
      if (mine !== generation) return
      error.value = messageOf(failure, '扫码状态获取失败')
      stopPolling()
      busy.value = false
    }
  }

  return { session, status, qrPicture, busy, error, expired, cancelled, ended, start, poll, stopPolling, reset }
}
