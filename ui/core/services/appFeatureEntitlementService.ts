// Per-feature entitlements from the feature switches: master switches plus the user's rule per feature.
import { reactive } from 'vue'
import { asObject, text } from '../envelope'
import { appSettingRepository } from '../repositories/appSettingRepository'

export const FeatureCode = Object.freeze({
  onlineStatus: 'online_status',
  messageTranslation: 'message_translation',
  voiceToText: 'voice_to_text',
  readReceipt: 'read_receipt',
  deviceModel: 'device_model',
} as const)

export type FeatureCodeValue = (typeof FeatureCode)[keyof typeof FeatureCode]

export interface EntitlementRule {
  featureCode: string
  enabled: boolean
  canUse: boolean
  minVipLevel: number
  deniedReason: string
}

/** Entitlement booleans: true/1/"true"/"1"/"yes" are on; everything else, unknown words included, is off. */
function entitlementFlag(value: unknown): boolean {
  if (value === true || value === 1) return true
  if (typeof value === 'string') return ['true', '1', 'yes'].includes(value.trim().toLowerCase())
  return false
}

function readRule(raw: unknown): EntitlementRule | null {
  const o = asObject(raw)
  if (!o) return null
  const featureCode = text(o.featureCode)
  if (!featureCode) return null
  const level = Math.trunc(Number(o.minVipLevel))
  return {
    featureCode,
    enabled: entitlementFlag(o.enabled),
    canUse: entitlementFlag(o.canUse),
    minVipLevel: Number.isFinite(level) && level > 0 ? level : 0,
    deniedReason: text(o.deniedReason),
  }
}

export class AppFeatureEntitlementService {
  private state = reactive({
    loaded: false,
    onlineStatusEnabled: false,
    messageTranslationEnabled: false,
    voiceToTextEnabled: false,
    readReceiptEnabled: false,
    starShowEnabled: false,
    messageSearchEnabled: false,
    disputeContactHours: 24,
    rules: [] as EntitlementRule[],
  })
  private loading: Promise<void> | null = null
  private visibilityInstalled = false

  get loaded() {
    return this.state.loaded
  }
  get onlineStatusEnabled() {
    return this.state.onlineStatusEnabled
  }
  get messageTranslationEnabled() {
    return this.state.messageTranslationEnabled
  }
  get voiceToTextEnabled() {
    return this.state.voiceToTextEnabled
  }
  get readReceiptEnabled() {
    return this.state.readReceiptEnabled
  }
  get starShowEnabled() {
    return this.state.starShowEnabled
  }
  get messageSearchEnabled() {
    return this.state.messageSearchEnabled
  }
  get disputeContactHours() {
    return this.state.disputeContactHours
  }

  /** Loads the switches; a second call while one runs does nothing. Never throws. */
  load(): Promise<void> {
    if (this.loading) return this.loading
    this.installVisibilityListener()
    this.loading = (async () => {
      try {
        const features = await appSettingRepository.getFeatures()
        this.state.starShowEnabled = features.starShowEnabled
        this.state.messageSearchEnabled = features.messageSearchEnabled
        this.state.disputeContactHours = features.disputeContactHours
        this.applyEntitlements(features.featureEntitlements)
      } catch {
        this.resetClosed()
      } finally {
        this.loading = null
      }
    })()
    return this.loading
  }

  private applyEntitlements(raw: Record<string, unknown> | null): void {
    if (!raw) {
      this.closeEntitlements()
      return
    }
    this.state.onlineStatusEnabled = entitlementFlag(raw.onlineStatusEnabled)
    this.state.messageTranslationEnabled = entitlementFlag(raw.messageTranslationEnabled)
    this.state.voiceToTextEnabled = entitlementFlag(raw.voiceToTextEnabled)
    this.state.readReceiptEnabled = entitlementFlag(raw.readReceiptEnabled)
    this.state.rules = (Array.isArray(raw.rules) ? raw.rules : []).map(readRule).filter((r): r is EntitlementRule => r !== null)
    this.state.loaded = true
  }

  private closeEntitlements(): void {
    this.state.loaded = false
    this.state.onlineStatusEnabled = false
    this.state.messageTranslationEnabled = false
    this.state.voiceToTextEnabled = false
    this.state.readReceiptEnabled = false
    this.state.rules = []
  }

  /** Nothing loaded, every switch off. */
  resetClosed(): void {
    this.closeEntitlements()
    this.state.starShowEnabled = false
    this.state.messageSearchEnabled = false
  }

  private masterSwitch(code: string): boolean {
    switch (code) {
      case FeatureCode.onlineStatus:
      case FeatureCode.deviceModel:
        return this.state.onlineStatusEnabled
      case FeatureCode.messageTranslation:
        return this.state.messageTranslationEnabled
      case FeatureCode.voiceToText:
        return this.state.voiceToTextEnabled
      case FeatureCode.readReceipt:
        return this.state.readReceiptEnabled
      default:
        return false
    }
  }

  canUse(code: string): boolean {
    if (!this.state.loaded || !this.masterSwitch(code)) return false
    const rule = this.state.rules.find((r) => r.featureCode === code)
    return Boolean(rule && rule.enabled && rule.canUse)
  }

  deniedReason(code: string, fallback = '暂无使用权限'): string {
    return this.state.rules.find((r) => r.featureCode === code)?.deniedReason || fallback
  }

  private installVisibilityListener(): void {
    if (this.visibilityInstalled || typeof document === 'undefined') return
    this.visibilityInstalled = true
    document.addEventListener('visibilitychange', () => {
      if (document.visibilityState === 'visible' && this.state.loaded && !this.loading) void this.load()
    })
  }
}

export const appFeatureEntitlementService = new AppFeatureEntitlementService()
