// Test helpers: a table of canned REST answers behind the HTTP client.
import { vi } from 'vitest'
import { http, type HttpRequestConfig, type HttpResponse } from '@/core/http'

export type Answer = unknown | ((config: { url: string; params?: Record<string, unknown> }) => unknown)

/** GET answers by path; a path without an answer fails like a network error. Answers the spy. */
export function answerGets(table: Record<string, Answer>) {
  return vi.spyOn(http, 'get').mockImplementation(async (url: string, options?: Partial<HttpRequestConfig>) => {
    if (!(url in table)) throw new Error(`Network Error ${url}`)
    const entry = table[url]
    const data = typeof entry === 'function' ? (entry as (c: { url: string; params?: Record<string, unknown> }) => unknown)({ url, params: options?.params as Record<string, unknown> }) : entry
    if (data instanceof Error) throw data
    return { data: await data, status: 200, headers: {}, config: { url, method: 'GET' } } as HttpResponse
  })
}

export const envelope = (data: unknown) => ({ code: 200, msg: 'ok', data })

/** A promise the test settles when it chooses. */
export function deferred<T>() {
  let resolve!: (value: T) => void
  let reject!: (error: unknown) => void
  const promise = new Promise<T>((res, rej) => {
    resolve = res
    reject = rej
  })
  return { promise, resolve, reject }
}

/**
 * The page's visibility and focus under the test's control. `install()` (in a `beforeEach`) fakes the
 * timers and makes the page shown and in front; `show` and `focus` change it and tell the page, while
 * writing `state` changes it without telling (a page that starts hidden or behind another window).
 */
export function fakePageState() {
  const state = { visibility: 'visible' as DocumentVisibilityState, focused: true }
  return {
    state,
    install() {
      vi.useFakeTimers()
      state.visibility = 'visible'
      state.focused = true
      vi.spyOn(document, 'visibilityState', 'get').mockImplementation(() => state.visibility)
      vi.spyOn(document, 'hasFocus').mockImplementation(() => state.focused)
    },
    show(visibility: DocumentVisibilityState) {
      state.visibility = visibility
      document.dispatchEvent(new Event('visibilitychange'))
    },
    focus(focused: boolean) {
      state.focused = focused
      window.dispatchEvent(new Event(focused ? 'focus' : 'blur'))
    },
  }
}
