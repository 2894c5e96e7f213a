// Who may drive the stand-in's test controls and its chat world. Both are loopback test equipment, yet
// a page in a developer's browser could reach them: by a simple cross-site request (the control API acts
// before any CORS check), by a cross-site WebSocket, or through a host name rebound to 127.0.0.1. So the
// Host header must name loopback with the stand-in's port, and an Origin, when the request carries one,
// must be the desktop app's or one of the browser builds' the stand-in was started for. A control is
// also a POST with a JSON body and nothing else: an image, a link or a form on any page can send a GET or
// a form-encoded POST without an Origin header, but no page can send a JSON body to another origin
// without a preflight, which the stand-in answers only for loopback origins.
import type { IncomingMessage } from 'node:http'

export const APP_ORIGIN = 'app://localhost'

/** The browser builds' origins: STANDIN_BROWSER_ORIGINS (blank-separated), else `make serve-web`'s on WEB_PORT. */
export function defaultBrowserOrigins(env: NodeJS.ProcessEnv = process.env): string[] {
  const listed = (env.STANDIN_BROWSER_ORIGINS ?? '').split(/\s+/).filter(Boolean)
  if (listed.length > 0) return listed
  const port = env.WEB_PORT || '5173'
  return [`http://127.0.0.1:${port}`, `http://localhost:${port}`]
}

function single(value: string | string[] | undefined): string | undefined {
  return Array.isArray(value) ? value[0] : value
}

/** Null when the request may use a control or the chat world; otherwise why not. */
export function refuseUntrustedRequest(request: IncomingMessage, port: number, browserOrigins: readonly string[]): string | null {
  const host = (single(request.headers.host) ?? '').toLowerCase()
  const loopbackHosts = [`127.0.0.1:${port}`, `localhost:${port}`, `[::1]:${port}`]
  if (!loopbackHosts.includes(host)) return `host ${host || '(none)'} is not this stand-in`
  const origin = single(request.headers.origin)
  if (origin === undefined || origin === APP_ORIGIN || browserOrigins.includes(origin)) return null
  return `origin ${origin} may not drive the stand-in`
}

/** Null when the request has the one shape a control takes (POST, JSON body); otherwise status and reason. */
export function refuseControlShape(request: IncomingMessage): { status: number; reason: string } | null {
  if ((request.method ?? '').toUpperCase() !== 'POST') return { status: 405, reason: 'controls take POST only' }
  const type = (single(request.headers['content-type']) ?? '').split(';')[0].trim().toLowerCase()
  if (type !== 'application/json') return { status: 415, reason: 'controls take a JSON body only' }
  return null
}
