// Deployment settings that arrive at start-up: candidate API base URLs, the probe path, the client ids and
// the server's RSA public key. On the desktop the host hands out the payload; in a browser it is built in.
import { decodeRuntimeSecret } from './runtimeCodec'
import { detectRuntimePlatform, type RuntimePlatform } from './platform'
import { invoke, isShellRuntime } from './shell'

export { detectRuntimePlatform, isShellRuntime, isDesktopShellRuntime, type RuntimePlatform } from './platform'

export interface RuntimeSecretConfig {
  baseUrls: string[]
  baseUrlProbePath: string
  webClientId: string
  windowsClientId: string
  macosClientId: string
  rsaPublicKeyBase64: string
}

declare const __ORVANE_WEB_RUNTIME_PAYLOAD__: string | undefined

/** The payload built into the page for the browser runtime. */
export const webRuntimeSecretPayload: string =
  typeof __ORVANE_WEB_RUNTIME_PAYLOAD__ === 'string' ? __ORVANE_WEB_RUNTIME_PAYLOAD__ : ''

function emptyConfig(): RuntimeSecretConfig {
  return { baseUrls: [], baseUrlProbePath: '', webClientId: '', windowsClientId: '', macosClientId: '', rsaPublicKeyBase64: '' }
}

function trimmedText(value: unknown): string {
  return typeof value === 'string' ? value.trim() : ''
}

function uniqueUrls(values: unknown[]): string[] {
  const seen = new Set<string>()
  const out: string[] = []
  for (const value of values) {
    const url = trimmedText(value)
    if (!url || seen.has(url)) continue
    seen.add(url)
    out.push(url)
  }
  return out
}

/** Reads a decoded JSON object into the normalised configuration. */
export function normalizeRuntimeSecretConfig(raw: unknown): RuntimeSecretConfig {
  if (raw === null || typeof raw !== 'object' || Array.isArray(raw)) throw new Error('Runtime secret payload is not a JSON object')
  const source = raw as Record<string, unknown>
  let baseUrls = uniqueUrls(Array.isArray(source.baseUrls) ? source.baseUrls : [])
  if (baseUrls.length === 0) {
    const ipBaseUrls = Array.isArray(source.ipBaseUrls) ? source.ipBaseUrls : []
    baseUrls = uniqueUrls([source.baseUrl, ...ipBaseUrls, source.fallbackDomainBaseUrl])
  }
  return {
    baseUrls,
    baseUrlProbePath: trimmedText(source.baseUrlProbePath),
    webClientId: trimmedText(source.webClientId),
    windowsClientId: trimmedText(source.windowsClientId),
    macosClientId: trimmedText(source.macosClientId),
    rsaPublicKeyBase64: trimmedText(source.rsaPublicKeyBase64),
  }
}

/** Decodes and normalises a payload text; throws with the codec's or the JSON reader's message. */
export function parseRuntimeSecretPayload(payload: string): RuntimeSecretConfig {
  return normalizeRuntimeSecretConfig(JSON.parse(decodeRuntimeSecret(payload)))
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
