// Test helpers: the real HTTP client, signed in against http://api.test, in front of answers the test
// gives by method and path, so that repositories and views are tested with the server's own JSON texts.
import { resetHttpForTests, setHttpTransport, type TransportRequest } from '@/core/http'
import { runtimeSecretConfig } from '@/core/runtimeConfig'
import { uninstallFakeBridge, useBrowserRuntimeForTests } from '@/core/shell/fake'
import { resetStorageForTests } from '@/core/storage'

/** What the server does with one request: a status with a body as JSON or as a raw text, or no answer at all. */
export type Reply = { status?: number; body: unknown } | { status?: number; text: string } | 'network'

/** A request as the tests read it back. */
export interface SeenRequest {
  method: string
  path: string
  /** The query as it stood in the address, with its "?"; "" without one. */
  query: string
  body: unknown
}

/** A browser page (no desktop shell) with an empty store. */
export function startEmptyBrowser(): void {
  useBrowserRuntimeForTests()
  resetStorageForTests()
  localStorage.clear()
}

/** A browser page with a signed-in account and an empty store, its requests going to http://api.test. */
export function startSignedInHttp(rsaPublicKeyBase64 = ''): void {
  startEmptyBrowser()
  resetHttpForTests()
  runtimeSecretConfig.useConfigForTests({ baseUrls: ['http://api.test'], rsaPublicKeyBase64 })
  localStorage.setItem('access_token', 'at')
}

export function endSignedInHttp(): void {
  uninstallFakeBridge()
  resetHttpForTests()
}

/**
 * Answers every request with what `reply` picks for it: undefined is a 404 "not found" page, 'network' a
 * request that never reached the server. Gives the requests in the order they went out, as `record` reads them.
 */
export function serveReplies<R = TransportRequest>(
  reply: (request: TransportRequest, url: URL) => Reply | undefined | Promise<Reply | undefined>,
  record: (request: TransportRequest, url: URL) => R = (request) => request as R,
): R[] {
  const requests: R[] = []
  setHttpTransport(async (request) => {
    const url = new URL(request.url)
    requests.push(record(request, url))
    const answer = await reply(request, url)
    if (answer === undefined) return { status: 404, headers: {}, bodyText: 'not found' }
    if (answer === 'network') throw new TypeError('fetch failed')
    return { status: answer.status ?? 200, headers: {}, bodyText: 'text' in answer ? answer.text : JSON.stringify(answer.body) }
  })
  return requests
}

/** The method, path, query and parsed JSON body of a request. */
function seenRequest(request: TransportRequest, url: URL): SeenRequest {
  const body = typeof request.body === 'string' && request.body ? JSON.parse(request.body) : undefined
  return { method: request.method, path: url.pathname, query: url.search, body }
}

/** Answers "METHOD /path" with its handler's JSON body; a request without a handler gets a 404. */
export function serveHandlers(handlers: Record<string, (request: TransportRequest, url: URL) => unknown>): SeenRequest[] {
  return serveReplies((request, url) => {
    const handler = handlers[`${request.method} ${url.pathname}`]
    return handler ? { body: handler(request, url) } : undefined
  }, seenRequest)
}

/** An answer by "METHOD /path": a raw JSON text, so that bare 19-digit integers arrive as the server sends them, an object sent as JSON, or a function of the request that gives one. */
export type Answer = string | object | ((request: TransportRequest, url: URL) => string | object | Promise<string | object>)

/** A request as `serveAnswers` saw it: its query by name, its body parsed and exactly as it went out. */
export interface SentRequest {
  method: string
  path: string
  query: Record<string, string>
  body: unknown
  bodyText: string
}

/** Answers "METHOD /path" from a table; a request the table does not name never reaches the server. */
export function serveAnswers(answers: Record<string, Answer>): SentRequest[] {
  return serveReplies(
    async (request, url) => {
      const entry = answers[`${request.method} ${url.pathname}`]
      if (entry === undefined) return 'network'
      const value = typeof entry === 'function' ? await entry(request, url) : entry
      return { text: typeof value === 'string' ? value : JSON.stringify(value) }
    },
    (request, url) => {
      const bodyText = typeof request.body === 'string' ? request.body : ''
      return { method: request.method, path: url.pathname, query: Object.fromEntries(url.searchParams), body: bodyText ? JSON.parse(bodyText) : undefined, bodyText }
    },
  )
}
