// Test helper of the contacts area: the real HTTP client in front of a table of answers by method and
// path, each answer a raw JSON text so that bare 19-digit integers arrive as the server sends them.
import { setHttpTransport, type TransportRequest } from '@/core/http'
import { startSignedInHttp } from '@/core/testServer'

export type Answer = string | object | ((request: TransportRequest, url: URL) => string | object | Promise<string | object>)

export interface SentRequest {
  method: string
  path: string
  query: Record<string, string>
  body: unknown
  /** The request body exactly as it went out. */
  bodyText: string
}

export function serve(answers: Record<string, Answer>): SentRequest[] {
  const sent: SentRequest[] = []
  setHttpTransport(async (request) => {
    const url = new URL(request.url)
    const bodyText = typeof request.body === 'string' ? request.body : ''
    sent.push({ method: request.method, path: url.pathname, query: Object.fromEntries(url.searchParams), body: bodyText ? JSON.parse(bodyText) : undefined, bodyText })
    const entry = answers[`${request.method} ${url.pathname}`]
    if (entry === undefined) throw new TypeError('fetch failed')
    const value = typeof entry === 'function' ? await entry(request, url) : entry
    return { status: 200, headers: {}, bodyText: typeof value === 'string' ? value : JSON.stringify(value) }
  })
  return sent
}

export function resetServer(): void {
  startSignedInHttp()
}
