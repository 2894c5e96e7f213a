// The chat session: the SDK module and its one instance, login and readiness, renewal of an expired
// signature with growing retry delays, and the end of a session (signed in elsewhere, renewal failed).
// Nothing here throws from login or from a renewal.

import { IM_KICKED_EVENT } from '@/core/events'
import { StorageKeys } from '@/core/storage'
import { imDeps } from './deps'
import { isRecord } from './fields'
import { type ChatSdkInstance, type ChatSdkModule, chatSdkLoaders } from './sdk'

export const KICKED_ELSEWHERE_REASON = '你的账号已在其他设备登录，当前设备已下线'
export const RENEWAL_FAILED_REASON = '登录凭据已过期且无法刷新，请重新登录'
const LOGIN_READY_WAIT_MS = 5000
/** Seconds between renewal retries: the first four, then every later one. */
const RENEWAL_RETRY_DELAYS_S = [5, 15, 30, 60] as const
const RENEWAL_RETRY_LATER_S = 120

/** Sends one trace line to the host log; failures (also outside the desktop shell) are ignored. */
export function emitImDebugLog(scope: string, fields: Record<string, unknown> = {}): void {
  try {
    void imDeps()
      .debugLog(JSON.stringify({ scope, ...fields }))
      .catch(() => {})
  } catch {
    // Tracing is best effort.
  }
}

function errorText(error: unknown): string {
  if (error instanceof Error) return error.message
  if (isRecord(error) && typeof error.message === 'string') return error.message
  return String(error)
}

/** Called once, when the SDK instance first exists, so that its events are listened to. */
export type InstanceCreated = (tim: ChatSdkInstance, sdkModule: ChatSdkModule) => void

export class ImSession {
  private sdkModule: ChatSdkModule | null = null
  private instance: ChatSdkInstance | null = null
  private uploadPluginRegistered = false
  private announced = false
  private initialized = false
  private loggedIn = false
  private ready = false
  private readyPromise: Promise<void> | null = null
  private readyResolvers: (() => void)[] = []
  private userId = ''
  private renewing: Promise<void> | null = null
  private retryTimer: ReturnType<typeof setTimeout> | null = null
  private retryAttempt = 0
  /** Bumped by logout, so that a renewal that settles afterwards does not log in again. */
  private epoch = 0

  constructor(private readonly instanceCreated: InstanceCreated) {}

  get tim(): ChatSdkInstance | null {
    return this.instance
  }

  get isInitialized(): boolean {
    return this.initialized
  }

  get isLoggedIn(): boolean {
    return this.loggedIn
  }

  get isReady(): boolean {
    return this.ready
  }

  get loginUserId(): string {
    return this.userId
  }

  /** Constants of the loaded SDK's `TYPES` table, with a fallback when it lacks the name. */
  sdkType<T extends string | number>(name: string, fallback: T): T {
    const value = this.sdkModule?.TYPES?.[name]
    return (value === undefined ? fallback : value) as T
  }

  async init(): Promise<boolean> {
    try {
      const appId = Number(imDeps().sdkAppId())
      if (!Number.isFinite(appId) || appId <= 0) {
        this.initialized = false
        return false
      }
      if (!this.sdkModule) this.sdkModule = await chatSdkLoaders().loadSdk()
      if (!this.instance) {
        this.instance = this.sdkModule.create({ SDKAppID: appId })
        this.instance?.setLogLevel(1)
      }
      if (!this.instance) return false
      await this.registerUploadPlugin()
      this.ensureReadyPromise()
      if (!this.announced) {
        this.instanceCreated(this.instance, this.sdkModule)
        this.announced = true
      }
      this.initialized = true
      return true
    } catch (error) {
      console.warn('[im] init failed', error)
      this.initialized = false
      return false
    }
  }

  private async registerUploadPlugin(): Promise<void> {
    if (this.uploadPluginRegistered || !this.instance) return
    try {
      const plugin = await chatSdkLoaders().loadUploadPlugin()
      this.instance.registerPlugin({ 'tim-upload-plugin': plugin })
      this.uploadPluginRegistered = true
    } catch (error) {
      // The next init tries again; chat without uploads still works.
      console.warn('[im] upload plug-in not registered', error)
    }
  }

  private ensureReadyPromise(): void {
    if (this.readyPromise || !this.sdkModule || !this.instance) return
    this.readyPromise = new Promise<void>((resolve) => {
      if (this.ready) resolve()
      else this.readyResolvers.push(resolve)
    })
  }

  /** The SDK reported itself ready: waiting logins go on. */
  markReady(): void {
    this.ready = true
    for (const resolve of this.readyResolvers.splice(0)) resolve()
  }

  /** The SDK reported itself not ready (or signed out): calls that need a session wait for renewal. */
  markLoggedOut(): void {
    this.loggedIn = false
  }

  async waitForSdkReady(ms: number): Promise<void> {
    if (this.ready) return
    const ready = this.readyPromise ?? new Promise<void>(() => {})
    let timer: ReturnType<typeof setTimeout> | undefined
    await Promise.race([ready, new Promise<void>((resolve) => (timer = setTimeout(resolve, ms)))])
    if (timer !== undefined) clearTimeout(timer)
  }

  async login(userId: string, userSig: string): Promise<boolean> {
    const id = String(userId ?? '').trim()
    const sig = String(userSig ?? '').trim()
    try {
      emitImDebugLog('im-service-login', { phase: 'start', userId: id, hasUserSig: sig !== '', initialized: this.initialized, hasTim: !!this.instance })
      if (!this.initialized) {
        const ok = await this.init()
        emitImDebugLog('im-service-login', { phase: 'init-result', userId: id, ok, initialized: this.initialized, hasTim: !!this.instance })
        if (!ok) return false
      }
      if (!id || !sig) {
        this.loggedIn = false
        emitImDebugLog('im-service-login', { phase: 'invalid-credential', userId: id, hasUserSig: sig !== '' })
        return false
      }
      if (!this.instance) return false
      await this.instance.login({ userID: id, userSig: sig })
      await this.waitForSdkReady(LOGIN_READY_WAIT_MS)
      this.userId = id
      this.loggedIn = true
      emitImDebugLog('im-service-login', { phase: 'success', userId: id, initialized: this.initialized, hasTim: !!this.instance })
      return true
    } catch (error) {
      this.userId = ''
      this.loggedIn = false
      emitImDebugLog('im-service-login', { phase: 'failed', userId: id, error: errorText(error) })
      return false
    }
  }

  async logout(): Promise<void> {
    this.epoch += 1
    this.cancelRenewalRetry()
    this.retryAttempt = 0
    try {
      if (this.instance) await this.instance.logout()
    } catch {
      // Logging out of a session the SDK already ended is fine.
    }
    this.userId = ''
    this.loggedIn = false
  }

  /** Starts a renewal unless one is in flight (every trigger during one renewal shares it). */
  renewUserSig(): Promise<void> {
    if (!this.renewing) {
      this.renewing = this.renewOnce().finally(() => {
        this.renewing = null
      })
    }
    return this.renewing
  }

  private async renewOnce(): Promise<void> {
    const epoch = this.epoch
    let renewed: boolean
    try {
      renewed = await imDeps().renewSessionCredentials()
    } catch (error) {
      console.warn('[im] signature renewal failed, retrying later', errorText(error))
      this.scheduleRenewalRetry()
      return
    }
    if (epoch !== this.epoch) return
    this.retryAttempt = 0
    const sig = imDeps().storageGet(StorageKeys.userSig)
    const id = imDeps().storageGet(StorageKeys.imUserId) || this.userId
    if (!renewed || !sig || !id || !this.instance) {
      this.endSession(RENEWAL_FAILED_REASON)
      return
    }
    try {
      await this.instance.login({ userID: id, userSig: sig })
    } catch (error) {
      console.warn('[im] re-login after renewal failed', errorText(error))
      this.endSession(RENEWAL_FAILED_REASON)
      return
    }
    if (epoch !== this.epoch) return
    // The session is usable again: read receipts, group applications and unread counts ask for it.
    this.userId = id
    this.loggedIn = true
    emitImDebugLog('im-service-login', { phase: 'renewed', userId: id })
  }

  private cancelRenewalRetry(): void {
    if (this.retryTimer !== null) clearTimeout(this.retryTimer)
    this.retryTimer = null
  }

  private scheduleRenewalRetry(): void {
    this.cancelRenewalRetry()
    const delayS = RENEWAL_RETRY_DELAYS_S[this.retryAttempt] ?? RENEWAL_RETRY_LATER_S
    this.retryAttempt += 1
    this.retryTimer = setTimeout(() => {
      this.retryTimer = null
      if (!this.instance || !imDeps().storageGet(StorageKeys.refreshToken)) return
      if (!imDeps().isOnline()) {
        this.scheduleRenewalRetry()
        return
      }
      void this.renewUserSig()
    }, delayS * 1000)
  }

  /** Ends the session and tells the app why (the app signs out and shows the reason). */
  endSession(reason: string): void {
    this.loggedIn = false
    try {
      window.dispatchEvent(new CustomEvent(IM_KICKED_EVENT, { detail: { reason } }))
    } catch {
      // No window (a worker or a test without DOM): nobody to tell.
    }
  }
}
