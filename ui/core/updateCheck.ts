// The update-check request event, the start-up check that runs once per page, and the prompt's
// once-a-day cooldown per platform and offered version.
import { detectRuntimePlatform } from '@/core/platform'

export const REQUEST_UPDATE_CHECK_EVENT = 'bv:request-update-check'
export const UPDATE_COOLDOWN_MS = 86_400_000

/** Dispatches the request; the side rail answers it. */
export function requestUpdateCheck(manual: boolean): void {
  window.dispatchEvent(new CustomEvent(REQUEST_UPDATE_CHECK_EVENT, { detail: manual }))
}

let scheduled = false
let startupTimer: ReturnType<typeof setTimeout> | null = null
let markDone: () => void = () => {}
let startupDone = new Promise<void>((resolve) => {
  markDone = resolve
})

/** After `delayMs` asks for an automatic check; once per page and never in a browser. */
export function scheduleStartupUpdateCheck(delayMs = 800): void {
  if (detectRuntimePlatform() === 'web' || scheduled) return
  scheduled = true
  startupTimer = setTimeout(() => {
    startupTimer = null
    requestUpdateCheck(false)
  }, Math.max(0, delayMs))
}

export function markStartupUpdateCheckDone(): void {
  markDone()
}

/** Resolves once the start-up check has ended (at once outside the desktop). */
export function waitForStartupUpdateCheck(): Promise<void> {
  const platform = detectRuntimePlatform()
  return platform === 'windows' || platform === 'macos' ? startupDone : Promise.resolve()
}

export function resetStartupUpdateCheckForTests(): void {
  if (startupTimer) clearTimeout(startupTimer)
  startupTimer = null
  scheduled = false
  startupDone = new Promise<void>((resolve) => {
    markDone = resolve
  })
}

export function updateCooldownKey(platform: string, latestVersion: string, latestBuild: string): string {
  const version = latestVersion.replace(/[^A-Za-z0-9_-]/g, '_')
  return `update_prompt_cooldown_${platform}_${version}_${latestBuild.trim() || '0'}`
}

/** Active while the stored time is a finite number after now. */
export function isCooldownActive(stored: string | null, now: number): boolean {
  if (stored === null) return false
  const until = Number(stored)
  return Number.isFinite(until) && now < until
}

/** Only http(s) update addresses are ever opened; any other counts as no address. */
export function usableUpdateUrl(url: string): string {
  const text = (url ?? '').trim()
  if (!text) return ''
  try {
    const parsed = new URL(text)
    return parsed.protocol === 'http:' || parsed.protocol === 'https:' ? text : ''
  } catch {
    return ''
  }
}
