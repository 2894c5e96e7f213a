// The stand-in platform: a small HTTP server on loopback that speaks the platform's envelope, its request
// and answer encryption, tokens and refresh, CORS for the app scheme and the browser build, and a control
// API for tests. Route modules under standin/routes/ add the endpoints of each area.
import { createServer, type IncomingMessage, type Server, type ServerResponse } from 'node:http'
import type { AddressInfo } from 'node:net'
import type { Duplex } from 'node:stream'
import { existsSync, readdirSync } from 'node:fs'
import { dirname, join } from 'node:path'
import { fileURLToPath, pathToFileURL } from 'node:url'
import { aesDecrypt, aesEncrypt, generateKeyPair, loadOrCreateKeyPair, readEncryptKeyHeader, type StandinKeyPair } from './crypto'
import { RawInteger, Reply, type ControlHandler, type HttpVerb, type RouteContext, type RouteHandler, type RouteOptions, type StandinApi } from './api'
import { StandinState } from './state'
import { defaultBrowserOrigins, refuseControlShape, refuseUntrustedRequest } from './guard'

const here = dirname(fileURLToPath(import.meta.url))
const MAX_BODY_BYTES = 32 * 1024 * 1024

export interface StandinOptions {
  /** 0 picks a free port. */
  port?: number
  /** Where the key pair lives (generated on first use); without it a fresh pair is made for this run. */
  keyDir?: string
  keys?: StandinKeyPair
  /** Extra route modules (tests); the files under standin/routes/ are always loaded. */
  modules?: { register(api: StandinApi): void | Promise<void> }[]
  quiet?: boolean
  /**
   * Origins of browser builds on loopback that may use the test controls and the chat world, besides the
   * desktop app and requests that carry no Origin (default: defaultBrowserOrigins()).
   */
  browserOrigins?: string[]
  /**
   * The demo run's staff roles: 13800000002 holds ORDER_SERVICE and HR_SERVICE from the seed on, so both
   * workbenches show. Tests and journeys leave it off and grant the roles they need by control.
   */
  demoStaffRoles?: boolean
}

export interface Standin {
  url: string
  port: number
  state: StandinState
  keys: StandinKeyPair
  server: Server
  close(): Promise<void>
}

interface Route {
  method: HttpVerb
  pattern: string
  segments: string[]
  handler: RouteHandler
  options: RouteOptions
}

/** JSON text in which `RawInteger` values appear as bare digits. */
export function toJsonText(value: unknown): string {
  const marker = '\u0000RAWINT:'
  const text = JSON.stringify(value, (_key, v: unknown) => (v instanceof RawInteger ? `${marker}${v.digits}\u0000` : v))
  return (text ?? 'null').replace(/"\\u0000RAWINT:(-?\d+)\\u0000"/g, '$1')
}

function isLoopbackOrigin(origin: string): boolean {
  if (origin === 'app://localhost') return true
  try {
    const url = new URL(origin)
    return (url.protocol === 'http:' || url.protocol === 'https:') && ['127.0.0.1', 'localhost', '[::1]'].includes(url.hostname)
  } catch {
    return false
  }
}

function corsHeaders(request: IncomingMessage): Record<string, string> {
  const origin = request.headers.origin
  if (!origin || !isLoopbackOrigin(origin)) return {}
  const requested = request.headers['access-control-request-headers']
  return {
    'Access-Control-Allow-Origin': origin,
    Vary: 'Origin',
    'Access-Control-Allow-Methods': 'GET, POST, PUT, DELETE, OPTIONS',
    'Access-Control-Allow-Headers': typeof requested === 'string' && requested ? requested : 'content-type, authorization, clientid, isencrypt, encrypt-key, response-encrypt',
    'Access-Control-Expose-Headers': 'response-encrypt',
    'Access-Control-Max-Age': '600',
  }
}

function readBody(request: IncomingMessage): Promise<Buffer> {
  return new Promise((resolve, reject) => {
    const chunks: Buffer[] = []
    let size = 0
    request.on('data', (chunk: Buffer) => {
      size += chunk.length
      if (size > MAX_BODY_BYTES) {
        reject(new Error('body too large'))
        request.destroy()
        return
      }
      chunks.push(chunk)
    })
    request.on('end', () => resolve(Buffer.concat(chunks)))
    request.on('error', reject)
  })
}

function header(request: IncomingMessage, name: string): string {
  const value = request.headers[name]
  return (Array.isArray(value) ? value[0] : value ?? '').trim()
}

function matchRoute(route: Route, method: string, segments: string[]): Record<string, string> | null {
  if (route.method !== method || route.segments.length !== segments.length) return null
  const params: Record<string, string> = {}
  for (let i = 0; i < segments.length; i += 1) {
    const expected = route.segments[i]
    if (expected.startsWith(':')) params[expected.slice(1)] = decodeURIComponent(segments[i])
    else if (expected !== segments[i]) return null
  }
  return params
}

function splitPath(path: string): string[] {
  return path.split('/').filter((segment) => segment.length > 0)
}

/** The route modules shipped in standin/routes/, in name order. */
async function loadRouteModules(): Promise<{ name: string; register(api: StandinApi): void | Promise<void> }[]> {
  const dir = join(here, 'routes')
  if (!existsSync(dir)) return []
  const files = readdirSync(dir)
    .filter((name) => name.endsWith('.ts') && !name.endsWith('.test.ts') && !name.endsWith('.d.ts'))
    .sort()
  const modules = []
  for (const file of files) {
    const mod = (await import(pathToFileURL(join(dir, file)).href)) as { register?: (api: StandinApi) => void | Promise<void> }
    if (typeof mod.register !== 'function') throw new Error(`standin/routes/${file} exports no register(api)`)
    modules.push({ name: file, register: mod.register })
  }
  return modules
}

/** Closes the stand-in and ends the process on SIGINT or SIGTERM, once however often they arrive. */
export function closeOnSignals(standin: Standin): void {
  let stopping = false
  const stop = async (): Promise<void> => {
    if (stopping) return
    stopping = true
    await standin.close()
    process.exit(0)
  }
  process.on('SIGINT', () => void stop())
  process.on('SIGTERM', () => void stop())
}

export async function startStandin(options: StandinOptions = {}): Promise<Standin> {
  const keys = options.keys ?? (options.keyDir ? loadOrCreateKeyPair(options.keyDir) : generateKeyPair())
  const state = new StandinState()
  state.services.set('demoStaffRoles', options.demoStaffRoles === true)
  const routes: Route[] = []
  const controls = new Map<string, ControlHandler>()
  const rawHandlers: ((request: IncomingMessage, response: ServerResponse) => boolean)[] = []
  const upgradeHandlers: ((request: IncomingMessage, socket: Duplex, head: Buffer) => boolean)[] = []
  const closeHandlers: (() => void)[] = []
  const browserOrigins = options.browserOrigins ?? defaultBrowserOrigins()
  let origin = ''
  let port = 0

  const api: StandinApi = {
    state,
    keys,
    route(method, path, handler, routeOptions = {}) {
      const segments = splitPath(path)
      const clash = routes.find((r) => r.method === method && r.segments.join('/') === segments.join('/'))
      if (clash) throw new Error(`stand-in route ${method} ${path} is registered twice`)
      routes.push({ method, pattern: path, segments, handler, options: routeOptions })
    },
    control(name, handler) {
      if (controls.has(name)) throw new Error(`stand-in control ${name} is registered twice`)
      controls.set(name, handler)
    },
    raw(handler) {
      rawHandlers.push(handler)
    },
    upgrade(handler) {
      upgradeHandlers.push(handler)
    },
    onClose(handler) {
      closeHandlers.push(handler)
    },
    origin: () => origin,
  }

  for (const mod of await loadRouteModules()) await mod.register(api)
  for (const mod of options.modules ?? []) await mod.register(api)

  // The chat world, when present, is served on the same port (WebSocket plus its own control requests).
  const chatServerFile = join(here, 'chat', 'server.ts')
  if (existsSync(chatServerFile)) {
    const chatModule = (await import(pathToFileURL(chatServerFile).href)) as {
      createChatWorldServer?: (options: {
        state: StandinState
        origin: () => string
        refuse: (request: IncomingMessage) => string | null
      }) => {
        world: unknown
        handleUpgrade(request: IncomingMessage, socket: Duplex, head: Buffer): boolean
        handleControl(request: IncomingMessage, response: ServerResponse): boolean
        close(): void
      }
    }
    if (typeof chatModule.createChatWorldServer === 'function') {
      const chat = chatModule.createChatWorldServer({
        state,
        origin: () => origin,
        refuse: (request) => refuseUntrustedRequest(request, port, browserOrigins),
      })
      state.services.set('chatWorld', chat.world)
      rawHandlers.push((request, response) => chat.handleControl(request, response))
      upgradeHandlers.push((request, socket, head) => chat.handleUpgrade(request, socket, head))
      closeHandlers.push(() => chat.close())
    }
  }

  async function handle(request: IncomingMessage, response: ServerResponse): Promise<void> {
    const cors = corsHeaders(request)
    for (const [key, value] of Object.entries(cors)) response.setHeader(key, value)
    const method = (request.method ?? 'GET').toUpperCase()
    if (method === 'OPTIONS') {
      response.writeHead(204)
      response.end()
      return
    }
    const url = new URL(request.url ?? '/', origin)
    if (url.pathname.startsWith('/__control/')) {
      const untrusted = refuseUntrustedRequest(request, port, browserOrigins)
      const refused = untrusted ? { status: 403, reason: untrusted } : refuseControlShape(request)
      if (refused) {
        response.writeHead(refused.status, { 'Content-Type': 'application/json;charset=utf-8' })
        response.end(JSON.stringify({ ok: false, error: refused.reason }))
        return
      }
    }
    for (const handler of rawHandlers) if (handler(request, response)) return

    const send = (status: number, body: unknown, headers: Record<string, string> = {}) => {
      // Text and bytes go out as they are (with the handler's content type); anything else as JSON.
      const verbatim = typeof body === 'string' || Buffer.isBuffer(body)
      const payload = verbatim ? (body as string | Buffer) : toJsonText(body)
      response.writeHead(status, { 'Content-Type': 'application/json;charset=utf-8', ...headers })
      response.end(payload)
    }

    let rawBody: Buffer
    try {
      rawBody = await readBody(request)
    } catch {
      send(413, { code: 413, msg: '请求体过大' })
      return
    }

    if (url.pathname.startsWith('/__control/')) {
      const name = url.pathname.slice('/__control/'.length)
      const control = controls.get(name)
      if (!control) return send(404, { ok: false, error: `unknown control ${name}` })
      try {
        const body = rawBody.length ? (JSON.parse(rawBody.toString('utf8')) as Record<string, unknown>) : {}
        return send(200, { ok: true, value: (await control(body, state)) ?? null })
      } catch (error) {
        return send(400, { ok: false, error: error instanceof Error ? error.message : String(error) })
      }
    }

    const segments = splitPath(url.pathname)
    // A literal segment beats a parameter, whatever order the area files registered in: of the routes
    // that match, the one with the fewest parameter segments answers.
    let params: Record<string, string> | null = null
    let route: Route | undefined
    let routeParamCount = Number.POSITIVE_INFINITY
    for (const candidate of routes) {
      const matched = matchRoute(candidate, method, segments)
      if (!matched) continue
      const count = candidate.segments.filter((segment) => segment.startsWith(':')).length
      if (count < routeParamCount) {
        route = candidate
        params = matched
        routeParamCount = count
      }
    }

    // Request body: JSON, decrypted first when the client encrypted it.
    const contentType = header(request, 'content-type').toLowerCase()
    let body: unknown
    let decrypted = false
    let requestKey = ''
    const encryptKey = header(request, 'encrypt-key')
    if (encryptKey) {
      try {
        requestKey = readEncryptKeyHeader(keys, encryptKey)
      } catch {
        requestKey = ''
      }
    }
    const bodyText = contentType.startsWith('multipart/') ? '' : rawBody.toString('utf8')
    if (bodyText) {
      if (header(request, 'isencrypt').toLowerCase() === 'true') {
        let cipherText = bodyText.trim()
        if (cipherText.startsWith('"')) {
          try {
            cipherText = JSON.parse(cipherText) as string
          } catch {
            // Not a JSON string: taken as the Base64 text itself.
          }
        }
        try {
          if (!requestKey) throw new Error('no key')
          body = JSON.parse(aesDecrypt(cipherText, requestKey))
          decrypted = true
        } catch {
          return send(200, { code: 500, msg: '请求数据解密失败' })
        }
      } else {
        try {
          body = JSON.parse(bodyText)
        } catch {
          body = bodyText
        }
      }
    }

    const bearer = header(request, 'authorization').replace(/^Bearer\s+/i, '')
    const user = bearer ? state.userForAccessToken(bearer) : null
    state.logRequest({
      method,
      path: url.pathname,
      query: Object.fromEntries(url.searchParams),
      headers: Object.fromEntries(Object.entries(request.headers).map(([k, v]) => [k, Array.isArray(v) ? v.join(', ') : v ?? ''])),
      body,
      decrypted,
      userId: user?.id ?? null,
      at: Date.now(),
    })

    const rule = state.takeFailRule(method, url.pathname)
    if (rule) return send(rule.httpStatus ?? 200, { code: rule.code ?? 500, msg: rule.msg ?? '服务繁忙，请稍后再试' })

    if (!route) return send(404, { code: 404, msg: `stand-in has no route ${method} ${url.pathname}` })
    if (route.options.auth && !user) return send(401, { code: 401, msg: '认证失败，无法访问系统资源' })

    const ctx: RouteContext = {
      method: method as HttpVerb,
      path: url.pathname,
      params: params ?? {},
      query: url.searchParams,
      headers: request.headers,
      body,
      rawBody,
      user,
      state,
      origin,
    }
    let result: unknown
    try {
      result = await route.handler(ctx)
    } catch (error) {
      if (!options.quiet) console.error(`standin: ${method} ${url.pathname} failed:`, error)
      return send(500, { code: 500, msg: '服务器内部错误' })
    }
    // The request took effect, but its answer never arrives: the connection drops in the middle of the
    // body. (Dropping it before any byte would let a browser resend the request on a fresh connection.)
    if (state.takeLoseRule(method, url.pathname)) {
      response.writeHead(200, { 'Content-Type': 'application/json;charset=utf-8', 'Content-Length': '4096' })
      response.write('{', () => response.socket?.destroy())
      return
    }
    const reply = result instanceof Reply ? result : new Reply(200, result)

    // Answers asked to be encrypted (response-encrypt: request-key) use the request's key.
    if (requestKey && header(request, 'response-encrypt').toLowerCase() === 'request-key' && typeof reply.body !== 'string' && !Buffer.isBuffer(reply.body)) {
      const mode = state.takeResponseMode()
      const text = toJsonText(reply.body)
      if (mode === 'plain') return send(reply.status, reply.body, reply.headers)
      const key = mode === 'wrong-key' ? 'W'.repeat(32) : requestKey
      const headers = mode === 'omit-header' ? reply.headers : { ...reply.headers, 'response-encrypt': 'request-key' }
      return send(reply.status, aesEncrypt(text, key), { 'Content-Type': 'text/plain;charset=utf-8', ...headers })
    }
    send(reply.status, reply.body, reply.headers)
  }

  const server = createServer((request, response) => {
    handle(request, response).catch((error: unknown) => {
      if (!options.quiet) console.error('standin: request failed:', error)
      if (!response.headersSent) response.writeHead(500)
      response.end()
    })
  })
  server.on('upgrade', (request: IncomingMessage, socket: Duplex, head: Buffer) => {
    const refused = refuseUntrustedRequest(request, port, browserOrigins)
    if (refused) {
      if (!options.quiet) console.error(`standin: WebSocket refused: ${refused}`)
      socket.end('HTTP/1.1 403 Forbidden\r\nConnection: close\r\nContent-Length: 0\r\n\r\n')
      return
    }
    for (const handler of upgradeHandlers) if (handler(request, socket, head)) return
    socket.destroy()
  })

  await new Promise<void>((resolve, reject) => {
    server.once('error', reject)
    server.listen(options.port ?? 18080, '127.0.0.1', () => resolve())
  })
  port = (server.address() as AddressInfo).port
  origin = `http://127.0.0.1:${port}`

  return {
    url: origin,
    port,
    state,
    keys,
    server,
    async close() {
      for (const handler of closeHandlers) {
        try {
          handler()
        } catch {
          // Closing goes on for the rest.
        }
      }
      server.closeAllConnections()
      await new Promise<void>((resolve) => server.close(() => resolve()))
    },
  }
}
