// Picks the API line: every candidate base URL is probed at once and the first 2xx answer wins.
import { reactive } from 'vue'
import { AppConfig } from './runtimeConfig'
import { storage, StorageKeys } from './storage'

export interface ProbeResult {
  baseUrl: string
  available: boolean
  latencyMs: number
}

type FetchLike = (input: string, init?: RequestInit) => Promise<{ status: number }>

function now(): number {
  return typeof performance !== 'undefined' ? performance.now() : Date.now()
}

export class BaseUrlManager {
  private state = reactive({ current: '', available: false })
  private fetcher: FetchLike | null = null

  /** Candidates in configured order, trimmed, without blanks or duplicates. */
  candidates(): string[] {
    const seen = new Set<string>()
    const out: string[] = []
    for (const raw of AppConfig.baseUrls) {
      const url = (raw ?? '').trim()
      if (!url || seen.has(url)) continue
      seen.add(url)
      out.push(url)
    }
    return out
  }

  /** The current line, else the first candidate, else empty. */
  get baseUrl(): string {
    return this.state.current || this.candidates()[0] || ''
  }

  get available(): boolean {
    return this.state.available
  }

  /** Probes every candidate in parallel; arrival order decides, not latency. */
  async initForStartup(): Promise<ProbeResult | null> {
    const candidates = this.candidates()
    const stored = (storage.get(StorageKeys.bestBaseUrl) ?? '').trim()
    if (stored && candidates.includes(stored)) this.state.current = stored
    if (candidates.length === 0) {
      this.state.available = false
      return null
    }
    const probePath = AppConfig.baseUrlProbePath
    const controllers = candidates.map(() => new AbortController())
    const doFetch: FetchLike = this.fetcher ?? ((input, init) => fetch(input, init))

    return new Promise<ProbeResult | null>((resolve) => {
      let settled = false
      let pending = candidates.length
      candidates.forEach((baseUrl, index) => {
        const started = now()
        const finish = (available: boolean) => {
          pending -= 1
          if (settled) return
          if (available) {
            settled = true
            controllers.forEach((controller, other) => {
              if (other !== index) controller.abort()
            })
            this.state.current = baseUrl
            this.state.available = true
            storage.set(StorageKeys.bestBaseUrl, baseUrl)
            resolve({ baseUrl, available: true, latencyMs: Math.round(now() - started) })
            return
          }
          if (pending === 0) {
            settled = true
            this.state.available = false
            resolve(null)
          }
        }
        doFetch(baseUrl + probePath, {
          method: 'GET',
          headers: { Accept: 'application/json' },
          // A redirect is not an answer of this line: 3xx counts as unavailable.
          redirect: 'manual',
          signal: controllers[index].signal,
        })
          .then((response) => finish(response.status >= 200 && response.status <= 299))
          .catch(() => finish(false))
      })
    })
  }

  /** Tests: replace the network and forget the selection. */
  resetForTests(fetcher: FetchLike | null = null): void {
    this.fetcher = fetcher
    this.state.current = ''
    this.state.available = false
  }
}

export const baseUrlManager = new BaseUrlManager()
