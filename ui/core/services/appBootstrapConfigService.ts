// The chat service's bootstrap configuration (app id, edition, official accounts), cached for starts
// without a network.
import { reactive } from 'vue'
import { ApiPath } from '../apiPath'
import { asObject, isSuccessEnvelope, text } from '../envelope'
import { http } from '../http'
import { storage, StorageKeys } from '../storage'
import { appFeatureEntitlementService } from './appFeatureEntitlementService'

export interface ImBootstrapConfig {
  imSdkAppId: number
  imEdition: string
  serverAdmin: string
  businessNoticeSender: string
}

function emptyConfig(): ImBootstrapConfig {
  return { imSdkAppId: 0, imEdition: 'prod', serverAdmin: '', businessNoticeSender: '' }
}

function firstPresent(source: Record<string, unknown>, keys: string[]): unknown {
  for (const key of keys) if (source[key] !== undefined && source[key] !== null) return source[key]
  return undefined
}

/** Reads a configuration object; null when it carries no usable app id. */
export function readImBootstrapConfig(raw: unknown): ImBootstrapConfig | null {
  const o = asObject(raw)
  if (!o) return null
  const appId = Number(firstPresent(o, ['appId', 'appid', 'sdkAppId', 'imSdkAppId']))
  if (!Number.isFinite(appId) || appId <= 0) return null
  const edition = text(firstPresent(o, ['edition', 'imEdition', 'im_edition'])).toLowerCase() || 'prod'
  const serverAdmin = text(firstPresent(o, ['serverAdmin', 'server_admin']))
  const businessNoticeSender = text(firstPresent(o, ['businessNoticeSender', 'business_notice_sender'])) || serverAdmin
  return { imSdkAppId: appId, imEdition: edition, serverAdmin, businessNoticeSender }
}

export class AppBootstrapConfigService {
  private state = reactive({ config: emptyConfig() })

  get config(): ImBootstrapConfig {
    return this.state.config
  }

  get isImTrial(): boolean {
    return this.state.config.imEdition === 'trial' || this.state.config.imEdition === 'experience'
  }

  isOfficialAccount(chatId: string): boolean {
    const id = (chatId ?? '').trim().toLowerCase()
    const admin = this.state.config.serverAdmin.toLowerCase()
    return Boolean(id && admin && id === admin)
  }

  isBusinessNoticeSender(chatId: string): boolean {
    const id = (chatId ?? '').trim()
    return Boolean(id && this.state.config.businessNoticeSender && id === this.state.config.businessNoticeSender)
  }

  private apply(raw: unknown): boolean {
    const config = readImBootstrapConfig(raw)
    if (!config) return false
    this.state.config = config
    return true
  }

  /** Applies the cached configuration, then the server's; true when a chat app id is known. Never throws. */
  async init(): Promise<boolean> {
    const cached = storage.get(StorageKeys.imBootstrapConfigCache)
    if (cached) {
      try {
        this.apply(JSON.parse(cached))
      } catch {
        // An unreadable cache is ignored; the server's answer replaces it.
      }
    }
    const fetchConfig = async () => {
      try {
        const response = await http.get(ApiPath.appSettingImConfig, { headers: { responseEncrypt: 'true' } })
        const envelope = asObject(response.data)
        if (envelope && isSuccessEnvelope(envelope) && this.apply(envelope.data)) {
          storage.set(StorageKeys.imBootstrapConfigCache, JSON.stringify(envelope.data))
        }
      } catch {
        // The cached configuration, if any, carries the start.
      }
    }
    await Promise.all([fetchConfig(), appFeatureEntitlementService.load()])
    return this.state.config.imSdkAppId > 0
  }

  resetForTests(): void {
    this.state.config = emptyConfig()
  }
}

export const appBootstrapConfigService = new AppBootstrapConfigService()
