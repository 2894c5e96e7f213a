// What a route module of the stand-in gets to work with. Each area keeps its routes in its own file under
// standin/routes/ and exports `register(api)`; the server loads every such file at start.
import type { IncomingMessage, ServerResponse } from 'node:http'
import type { Duplex } from 'node:stream'
import type { StandinKeyPair } from './crypto'
import type { StandinState, StandinUser } from './state'

export type HttpVerb = 'GET' | 'POST' | 'PUT' | 'DELETE'

export interface RouteContext {
  method: HttpVerb
  path: string
  params: Record<string, string>
  query: URLSearchParams
  headers: IncomingMessage['headers']
  /** The JSON body (decrypted when it came encrypted); undefined without one. */
  body: unknown
  /** The raw request bytes (multipart uploads read these). */
  rawBody: Buffer
  /** The signed-in user, when a valid bearer token came along. */
  user: StandinUser | null
  state: StandinState
  /** The stand-in's own address, e.g. "http://127.0.0.1:18080". */
  origin: string
}

/** A full answer; route handlers may also answer a plain value, which is sent as JSON with status 200. */
export class Reply {
  constructor(
    readonly status: number,
    readonly body: unknown,
    readonly headers: Record<string, string> = {},
  ) {}
}

/** An integer of any length written into the JSON text without quotes, as the platform's server does. */
export class RawInteger {
  constructor(readonly digits: string) {
    if (!/^-?\d+$/.test(digits)) throw new Error(`not an integer: ${digits}`)
  }
}

export const rawInt = (digits: string | number) => new RawInteger(String(digits))

export function ok(data?: unknown, msg = '操作成功') {
  return data === undefined ? { code: 200, msg } : { code: 200, msg, data }
}

export function fail(code: number, msg: string) {
  return { code, msg }
}

export function page<T>(rows: T[], total = rows.length) {
  return { code: 200, msg: '查询成功', rows, total }
}

export interface RouteOptions {
  /** Requires a valid bearer token; without one the answer is HTTP 401. */
  auth?: boolean
}

export type RouteHandler = (ctx: RouteContext) => unknown | Promise<unknown>

export type ControlHandler = (body: Record<string, unknown>, state: StandinState) => unknown | Promise<unknown>

export interface StandinApi {
  state: StandinState
  keys: StandinKeyPair
  /** `path` may hold `:name` segments, read from `ctx.params`. */
  route(method: HttpVerb, path: string, handler: RouteHandler, options?: RouteOptions): void
  /** A control action for tests: POST /__control/<name> with a JSON body; answers {ok, value}. */
  control(name: string, handler: ControlHandler): void
  /** A handler that sees requests before routing; answers true when it took the request. */
  raw(handler: (request: IncomingMessage, response: ServerResponse) => boolean): void
  /** A WebSocket (or other) upgrade handler; answers true when it took the upgrade. */
  upgrade(handler: (request: IncomingMessage, socket: Duplex, head: Buffer) => boolean): void
  onClose(handler: () => void): void
  origin(): string
}
