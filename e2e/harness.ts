// What a browser journey gets from tools/run-e2e.mjs, and small helpers for writing one.
//
// A journey file is any e2e/**/*.journey.ts whose default export is one journey or a list of them:
//
//   export default journey('the line is probed', async (t) => { await t.page.goto(t.webUrl) ... })
//
// Each journey runs in a fresh Chromium profile against the stand-in and the browser build that the
// harness started. An uncaught exception in a page fails the journey unless it calls t.allowPageErrors().
import type { BrowserContext, Page } from 'playwright-core'
import type { Standin } from '../standin/app'

export interface JourneyContext {
  /** The first page of the fresh browser profile. */
  page: Page
  context: BrowserContext
  /** The served browser build, e.g. "http://127.0.0.1:43125". */
  webUrl: string
  /** The stand-in platform, e.g. "http://127.0.0.1:40411". */
  standinUrl: string
  /** The running stand-in itself (state, keys). */
  standin: Standin
  /** POST /__control/<name> on the stand-in; answers the action's value. */
  control<T = unknown>(name: string, body?: Record<string, unknown>): Promise<T>
  /** Another page in the same profile. */
  newPage(): Promise<Page>
  /** Lets this journey pass although a page threw an uncaught exception. */
  allowPageErrors(): void
  /** A line in the harness output under this journey's name. */
  log(message: string): void
}

export interface Journey {
  name: string
  /** Per-journey time limit in ms (default 60000). */
  timeoutMs?: number
  run(t: JourneyContext): Promise<void>
}

export function journey(name: string, run: Journey['run'], options: { timeoutMs?: number } = {}): Journey {
  return { name, run, timeoutMs: options.timeoutMs }
}

export class JourneyAssertionError extends Error {}

export function check(condition: unknown, message: string): asserts condition {
  if (!condition) throw new JourneyAssertionError(message)
}

export function checkEqual<T>(actual: T, expected: T, what: string): void {
  const a = JSON.stringify(actual)
  const e = JSON.stringify(expected)
  if (a !== e) throw new JourneyAssertionError(`${what}: expected ${e}, got ${a}`)
}

/** Polls `probe` until it answers a truthy value (answered) or the time is up. */
export async function waitUntil<T>(probe: () => Promise<T> | T, what: string, timeoutMs = 10000, intervalMs = 50): Promise<T> {
  const deadline = Date.now() + timeoutMs
  let last: unknown
  for (;;) {
    try {
      const value = await probe()
      if (value) return value
      last = value
    } catch (error) {
      last = error
    }
    if (Date.now() > deadline) throw new JourneyAssertionError(`timed out waiting for ${what} (last: ${String(last)})`)
    await new Promise((resolve) => setTimeout(resolve, intervalMs))
  }
}
