// Deployment settings that arrive at start-up: candidate API base URLs, the probe path, the client ids and
// the server's RSA public key. On the desktop the host hands out the payload; in a browser it is built in.
import { parseRuntimeSecretPayload, type RuntimeSecretConfig } from './runtimeCodec'
import { detectRuntimePlatform, type RuntimePlatform } from './platform'
import { invoke, isShellRuntime } from './shell'

export { normalizeRuntimeSecretConfig, parseRuntimeSecretPayload, type RuntimeSecretConfig } from './runtimeCodec'
export { detectRuntimePlatform, isShellRuntime, isDesktopShellRuntime, type RuntimePlatform } from './platform'

declare const __ORVANE_WEB_RUNTIME_PAYLOAD__: string | undefined
declare const __ORVANE_JOURNEY_BUILD__: boolean | undefined

declare global {
  // Set by a browser journey before the page loads; read only by the journey build (see below).
  var __ORVANE_JOURNEY_RUNTIME_PAYLOAD__: string | undefined
}

/**
 * The payload built into the page for the browser runtime. The browser journeys build the interface once
 * and run each worker against a stand-in of its own (own port, own key pair), so in that build only a
 * payload the journey put on the page beforehand takes the place of the built-in one. Every other build
 * defines the switch as false and the branch is dropped from its output.
 */
export const webRuntimeSecretPayload: string =
  typeof __ORVANE_JOURNEY_BUILD__ === 'boolean' && __ORVANE_JOURNEY_BUILD__ && typeof globalThis.__ORVANE_JOURNEY_RUNTIME_PAYLOAD__ === 'string'
    ? globalThis.__ORVANE_JOURNEY_RUNTIME_PAYLOAD__
    : typeof __ORVANE_WEB_RUNTIME_PAYLOAD__ === 'string'
      ? __ORVANE_WEB_RUNTIME_PAYLOAD__
      : ''

function emptyConfig(): RuntimeSecretConfig {
  return { baseUrls: [], baseUrlProbePath: '', webClientId: '', windowsClientId: '', macosClientId: '', rsaPublicKeyBase64: '', profileBannerServiceUrl: '', faviconServiceUrl: '' }
}

export type PayloadSource = () => Promise<string>

async function defaultPayloadSource(): Promise<string> {
  if (isShellRuntime()) {
    const payload = await invoke<unknown>('load_runtime_secret_payload')
    if (typeof payload !== 'string') throw new Error('load_runtime_secret_payload answered no text')
    return payload
  }
  return webRuntimeSecretPayload
}

export class RuntimeSecretConfigService {
  private current: RuntimeSecretConfig = emptyConfig()
  private loaded = false
  private inFlight: Promise<void> | null = null
  private source: PayloadSource = defaultPayloadSource

  get config(): RuntimeSecretConfig {
    return this.current
  }

  get ready(): boolean {
    return this.loaded
  }

  /** Loads and decodes once; concurrent callers share the load, and a failed load is tried again next time. */
  init(): Promise<void> {
    if (this.loaded) return Promise.resolve()
    if (!this.inFlight) {
      this.inFlight = (async () => {
        try {
          const payload = await this.source()
          this.current = parseRuntimeSecretPayload(payload)
          this.loaded = true
        } finally {
          this.inFlight = null
        }
      })()
    }
    return this.inFlight
  }

  getClientId(platform: RuntimePlatform = detectRuntimePlatform()): string {
    if (platform === 'windows') return this.current.windowsClientId
    if (platform === 'macos') return this.current.macosClientId
    return this.current.webClientId
  }

  /** Tests and tools: replace where the payload comes from and forget what was loaded. */
  resetForTests(source: PayloadSource = defaultPayloadSource): void {
    this.current = emptyConfig()
    this.loaded = false
    this.inFlight = null
    this.source = source
  }

  /** Tests and tools: use a configuration directly. */
  useConfigForTests(config: Partial<RuntimeSecretConfig>): void {
    this.current = { ...emptyConfig(), ...config }
    this.loaded = true
    this.inFlight = null
  }
}

export const runtimeSecretConfig = new RuntimeSecretConfigService()

export function getClientId(): string {
  return runtimeSecretConfig.getClientId()
}

/** Fixed build settings plus the runtime configuration, read through. */
export const AppConfig = Object.freeze({
  appTitlePrefix: 'Orvane',
  updateChannel: 'v2',
  /** The company's web site, shown at the foot of the about page. */
  companySiteUrl: 'https://www.orvane.example',
  enableDesktopEmojiLocalCache: true,
  get baseUrls(): string[] {
    return runtimeSecretConfig.config.baseUrls
  },
  get baseUrlProbePath(): string {
    return runtimeSecretConfig.config.baseUrlProbePath
  },
  get webClientId(): string {
    return runtimeSecretConfig.config.webClientId
  },
  get windowsClientId(): string {
    return runtimeSecretConfig.config.windowsClientId
  },
  get macosClientId(): string {
    return runtimeSecretConfig.config.macosClientId
  },
  get rsaPublicKeyBase64(): string {
    return runtimeSecretConfig.config.rsaPublicKeyBase64
  },
  get profileBannerServiceUrl(): string {
    return runtimeSecretConfig.config.profileBannerServiceUrl ?? ''
  },
  get faviconServiceUrl(): string {
    return runtimeSecretConfig.config.faviconServiceUrl ?? ''
  },
})

export const APP_SLOGAN = '陪练开黑游戏服务平台'

export function buildAppPageTitle(page: string): string {
  const prefix = AppConfig.appTitlePrefix.trim()
  const name = (page ?? '').trim()
  return name ? `${prefix} - ${name}` : prefix
}

export function buildAppHomeTitle(): string {
  return buildAppPageTitle(APP_SLOGAN)
}
