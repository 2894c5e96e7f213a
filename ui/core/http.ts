// The one REST client. Every request goes to the current base URL with the client id and the session's
// bearer token; bodies and answers are encrypted for the calls that ask for it; an expired session is
// renewed once for all requests that find it expired; large integers in answers arrive as strings.
import { apiCrypto } from './apiCrypto'
import { CREDENTIAL_KEYS, discardActiveAccountRecord, replaceStoredAccountCredentials, type RenewedCredentials } from './accountDirectory'
import { ApiPath } from './apiPath'
import { envelopeCode, isSuccessCode } from './envelope'
import { baseUrlManager } from './baseUrl'
import { parseAnswerBody } from './jsonBig'
import { getClientId } from './runtimeConfig'
import { storage, StorageKeys, storedText } from './storage'

export const REQUEST_TIMEOUT_MS = 20000
export const UNAUTHORIZED_NOTICE_INTERVAL_MS = 1200
const JSON_CONTENT_TYPE = 'application/json;charset=utf-8'

export type HttpMethod = 'GET' | 'POST' | 'PUT' | 'DELETE'

export interface HttpRequestConfig {
  method?: HttpMethod
  /** Path relative to the base URL (an absolute http(s) URL is used as it is). */
  url: string
  params?: Record<string, unknown>
  data?: unknown
  headers?: Record<string, string>
  /** A 401 answer to this request neither refreshes nor notifies. */
  silentUnauthorized?: boolean
  /** Session epoch the request belongs to; stamped by the client when absent. */
  sessionEpoch?: number
  timeoutMs?: number
  /** Upload progress (loaded, total); total is 0 while unknown. */
  onUploadProgress?: (loaded: number, total: number) => void
}

export type HttpRequestOptions = Omit<HttpRequestConfig, 'url' | 'method' | 'data'>

export interface HttpResponse<T = unknown> {
  data: T
  status: number
  headers: Record<string, string>
  config: HttpRequestConfig
}

export class HttpError extends Error {
  readonly response?: { status: number; data: unknown; headers: Record<string, string> }
  readonly code?: string
  readonly config: HttpRequestConfig

  constructor(message: string, config: HttpRequestConfig, response?: HttpError['response'], code?: string) {
    super(message)
    this.name = 'HttpError'
    this.config = config
    this.response = response
    this.code = code
  }
}

// ---- Transport ----

export interface TransportRequest {
  url: string
  method: HttpMethod
  headers: Record<string, string>
  body?: string | FormData
  timeoutMs: number
  onUploadProgress?: (loaded: number, total: number) => void
}

export interface TransportResponse {
  status: number
  headers: Record<string, string>
  bodyText: string
}

/** Transport failures throw `TransportError`; any status, 4xx and 5xx included, is an answer. */
export class TransportError extends Error {
  constructor(
    message: string,
    readonly kind: 'network' | 'timeout',
  ) {
    super(message)
  }
}

export type Transport = (request: TransportRequest) => Promise<TransportResponse>

function timeoutText(ms: number): string {
  return `Request failed: timeout of ${ms}ms exceeded`
}

const fetchTransport: Transport = async (request) => {
  const controller = new AbortController()
  let timedOut = false
  const timer = setTimeout(() => {
    timedOut = true
    controller.abort()
  }, request.timeoutMs)
  try {
    const response = await fetch(request.url, {
      method: request.method,
      headers: request.headers,
      body: request.body,
      signal: controller.signal,
    })
    const bodyText = await response.text()
    const headers: Record<string, string> = {}
    response.headers.forEach((value, key) => {
      headers[key.toLowerCase()] = value
    })
    request.onUploadProgress?.(1, 1)
    return { status: response.status, headers, bodyText }
  } catch {
    if (timedOut) throw new TransportError(timeoutText(request.timeoutMs), 'timeout')
    throw new TransportError('Network Error', 'network')
  } finally {
    clearTimeout(timer)
  }
}

/** XMLHttpRequest reports upload progress, which fetch cannot; used for uploads that ask for it. */
const xhrTransport: Transport = (request) =>
  new Promise((resolve, reject) => {
    const xhr = new XMLHttpRequest()
    xhr.open(request.method, request.url, true)
    xhr.timeout = request.timeoutMs
    for (const [key, value] of Object.entries(request.headers)) xhr.setRequestHeader(key, value)
    xhr.upload.onprogress = (event) => request.onUploadProgress?.(event.loaded, event.lengthComputable ? event.total : 0)
    xhr.onload = () => {
      const headers: Record<string, string> = {}
      for (const line of xhr.getAllResponseHeaders().trim().split(/[\r\n]+/)) {
        const at = line.indexOf(':')
        if (at > 0) headers[line.slice(0, at).trim().toLowerCase()] = line.slice(at + 1).trim()
      }
      resolve({ status: xhr.status, headers, bodyText: xhr.responseText ?? '' })
    }
    xhr.onerror = () => reject(new TransportError('Network Error', 'network'))
    xhr.ontimeout = () => reject(new TransportError(timeoutText(request.timeoutMs), 'timeout'))
    xhr.send(request.body ?? null)
  })

function defaultTransport(request: TransportRequest): Promise<TransportResponse> {
  if (request.onUploadProgress && typeof XMLHttpRequest !== 'undefined') return xhrTransport(request)
  return fetchTransport(request)
}

let transport: Transport = defaultTransport

/** Tests and tools: replace the network. `null` returns to the real one. */
export function setHttpTransport(next: Transport | null): void {
  transport = next ?? defaultTransport
}

// ---- Session state ----

let sessionEpoch = 0
let unauthorizedHandler: (() => void) | null = null
let lastNoticeAt = Number.NEGATIVE_INFINITY
let refreshInFlight: Promise<boolean> | null = null

export function currentSessionEpoch(): number {
  return sessionEpoch
}

/** Ends the current session for the client: answers to requests sent before are ignored from now on. */
export function endAuthSession(): void {
  sessionEpoch += 1
}

export function setUnauthorizedHandler(handler: (() => void) | null): void {
  unauthorizedHandler = handler
}

function notifyUnauthorized(): void {
  const now = Date.now()
  if (now - lastNoticeAt < UNAUTHORIZED_NOTICE_INTERVAL_MS) return
  lastNoticeAt = now
  try {
    unauthorizedHandler?.()
  } catch {
    // The page's handler must not break the request that found the session gone.
  }
}

export function clearStoredCredentials(): void {
  discardActiveAccountRecord()
  for (const key of CREDENTIAL_KEYS) storage.remove(key)
}

// ---- Building and sending ----

function headerValue(headers: Record<string, string>, name: string): string | undefined {
  const lower = name.toLowerCase()
  for (const [key, value] of Object.entries(headers)) if (key.toLowerCase() === lower) return value
  return undefined
}

function deleteHeader(headers: Record<string, string>, name: string): void {
  const lower = name.toLowerCase()
  for (const key of Object.keys(headers)) if (key.toLowerCase() === lower) delete headers[key]
}

function buildUrl(path: string, params?: Record<string, unknown>): string {
  const base = /^https?:\/\//i.test(path) ? '' : baseUrlManager.baseUrl
  let url = base + path
  if (params) {
    const query = new URLSearchParams()
    for (const [key, value] of Object.entries(params)) {
      if (value === undefined || value === null) continue
      if (Array.isArray(value)) for (const item of value) query.append(key, String(item))
      else query.append(key, String(value))
    }
    const qs = query.toString()
    if (qs) url += (url.includes('?') ? '&' : '?') + qs
  }
  return url
}

function isFormData(value: unknown): value is FormData {
  return typeof FormData !== 'undefined' && value instanceof FormData
}

interface Prepared {
  request: TransportRequest
  responseKey: string | null
  config: HttpRequestConfig
  /** The stored access token the request carries ('' when it carries none of ours). */
  token: string
}

/**
 * Which send of a request this is: the first one, a repeat with the token a renewal stored while the
 * first one was under way, or the repeat after this request's own renewal.
 */
type Attempt = 'first' | 'current-token' | 'renewed'

async function prepare(config: HttpRequestConfig): Promise<Prepared> {
  const method = config.method ?? 'GET'
  const headers: Record<string, string> = { ...(config.headers ?? {}) }
  if (!isFormData(config.data)) {
    deleteHeader(headers, 'Content-Type')
    headers['Content-Type'] = JSON_CONTENT_TYPE
  } else {
    // The web view sets the multipart boundary itself.
    deleteHeader(headers, 'Content-Type')
  }
  headers.clientid = getClientId()
  const stamped: HttpRequestConfig = { ...config, method, sessionEpoch: config.sessionEpoch ?? sessionEpoch }

  const token = storedText(StorageKeys.accessToken)
  if (token) headers.Authorization = `Bearer ${token}`
  else if (!headerValue(headers, 'Authorization')) stamped.silentUnauthorized = true

  let key: string | null = null
  let responseKey: string | null = null
  if (headerValue(headers, 'responseEncrypt') === 'true') {
    key = apiCrypto.generateAesKey()
    headers['encrypt-key'] = await apiCrypto.encryptAesKeyWithRsa(key)
    headers['response-encrypt'] = 'request-key'
    deleteHeader(headers, 'responseEncrypt')
    responseKey = key
  }

  let body: string | FormData | undefined
  if (isFormData(config.data)) body = config.data
  else if (config.data !== undefined && method !== 'GET') {
    if (headerValue(headers, 'isEncrypt') === 'true' && (method === 'POST' || method === 'PUT')) {
      key = key ?? apiCrypto.generateAesKey()
      headers['encrypt-key'] = await apiCrypto.encryptAesKeyWithRsa(key)
      body = await apiCrypto.encryptJsonBody(config.data, key)
    } else {
      body = typeof config.data === 'string' ? config.data : JSON.stringify(config.data)
    }
  }

  return {
    request: {
      url: buildUrl(config.url, config.params),
      method,
      headers,
      body,
      timeoutMs: config.timeoutMs ?? REQUEST_TIMEOUT_MS,
      onUploadProgress: config.onUploadProgress,
    },
    responseKey,
    config: stamped,
    token: token ?? '',
  }
}

async function readBody(answer: TransportResponse, responseKey: string | null): Promise<unknown> {
  let bodyText = answer.bodyText
  const marker = (answer.headers['response-encrypt'] ?? '').trim().toLowerCase()
  if (responseKey && marker === 'request-key') {
    try {
      bodyText = await apiCrypto.decryptWithAes(bodyText, responseKey)
    } catch {
      // An answer that cannot be decrypted is an unreadable body: the caller's decoder gives its
      // fallback text. It is never an uncaught failure.
      return bodyText
    }
  }
  return parseAnswerBody(bodyText)
}

const UNAUTHORIZED_WORDS = ['认证失败', '登录状态已失效', '会话已过期']

export function isUnauthorizedBody(body: unknown): boolean {
  if (!body || typeof body !== 'object' || Array.isArray(body)) return false
  const obj = body as Record<string, unknown>
  const code = envelopeCode(obj)
  if (code === 401) return true
  if (isSuccessCode(code)) return false
  const msg = typeof obj.msg === 'string' ? obj.msg : ''
  return UNAUTHORIZED_WORDS.some((word) => msg.includes(word))
}

function isStale(config: HttpRequestConfig): boolean {
  return Boolean(config.silentUnauthorized) || config.sessionEpoch !== sessionEpoch
}

async function send(config: HttpRequestConfig, attempt: Attempt): Promise<HttpResponse> {
  const prepared = await prepare(config)
  let answer: TransportResponse
  try {
    answer = await transport(prepared.request)
  } catch (error) {
    const message = error instanceof Error ? error.message : 'Network Error'
    const code = error instanceof TransportError && error.kind === 'timeout' ? 'ECONNABORTED' : 'ERR_NETWORK'
    throw new HttpError(message, prepared.config, undefined, code)
  }

  if (answer.status < 200 || answer.status > 299) {
    const failure = new HttpError(`Request failed with status code ${answer.status}`, prepared.config, {
      status: answer.status,
      data: parseAnswerBody(answer.bodyText),
      headers: answer.headers,
    })
    if (answer.status === 401) return unauthorized(prepared, failure, attempt)
    throw failure
  }

  const data = await readBody(answer, prepared.responseKey)
  if (isUnauthorizedBody(data)) return unauthorized(prepared, new Error('Unauthorized'), attempt)
  return { data, status: answer.status, headers: answer.headers, config: prepared.config }
}

async function unauthorized(prepared: Prepared, failure: Error, attempt: Attempt): Promise<HttpResponse> {
  const { config } = prepared
  if (isStale(config)) throw failure
  if (attempt === 'renewed') {
    // The renewed token was refused too: the session cannot go on.
    notifyUnauthorized()
    throw failure
  }
  const current = storedText(StorageKeys.accessToken)
  if (attempt === 'first' && prepared.token && current && current !== prepared.token) {
    // A renewal finished while this request was on its way: the refusal is of the token it replaced.
    // Renewing again would spend the new refresh token for nothing (and, with rotating refresh tokens,
    // race the pair just stored); the request simply goes again with the current token.
    return send(config, 'current-token')
  }
  const renewed = await renewSessionCredentials()
  if (!renewed) {
    notifyUnauthorized()
    throw failure
  }
  return send(config, 'renewed')
}

// ---- Token refresh ----

/** Whether another writer (a second page of the app, an account switch) stored a newer pair meanwhile. */
function storedPairReplaced(sentRefreshToken: string): boolean {
  const stored = storedText(StorageKeys.refreshToken)
  return Boolean(stored && stored !== sentRefreshToken && storedText(StorageKeys.accessToken))
}

async function refreshOnce(): Promise<boolean> {
  const refreshToken = storedText(StorageKeys.refreshToken)
  if (!refreshToken) {
    clearStoredCredentials()
    return false
  }
  const epoch = sessionEpoch
  const key = apiCrypto.generateAesKey()
  const headers: Record<string, string> = {
    'Content-Type': JSON_CONTENT_TYPE,
    clientid: getClientId(),
    isEncrypt: 'true',
    'encrypt-key': await apiCrypto.encryptAesKeyWithRsa(key),
  }
  const body = await apiCrypto.encryptJsonBody({ refresh_token: refreshToken, client_id: getClientId() }, key)

  let answer: TransportResponse
  try {
    answer = await transport({ url: buildUrl(ApiPath.authRefresh), method: 'POST', headers, body, timeoutMs: REQUEST_TIMEOUT_MS })
  } catch (error) {
    if (epoch !== sessionEpoch) return false
    throw error instanceof Error ? new HttpError(error.message, { url: ApiPath.authRefresh, method: 'POST' }) : error
  }
  const parsed = parseAnswerBody(answer.bodyText)
  const parsedCode = envelopeCode(parsed)
  const refused = answer.status === 401 || parsedCode === 401
  if (refused && epoch === sessionEpoch && storedPairReplaced(refreshToken)) {
    // Another page renewed the session with the same refresh token first; its pair is the live one and
    // must not be cleared because the server (rightly) refused the spent token a second time.
    return true
  }
  if (answer.status < 200 || answer.status > 299) {
    if (epoch !== sessionEpoch) return false
    if (refused) {
      clearStoredCredentials()
      return false
    }
    throw new HttpError(`Request failed with status code ${answer.status}`, { url: ApiPath.authRefresh, method: 'POST' }, {
      status: answer.status,
      data: parsed,
      headers: answer.headers,
    })
  }
  if (!parsed || typeof parsed !== 'object' || Array.isArray(parsed)) {
    if (epoch !== sessionEpoch) return false
    clearStoredCredentials()
    return false
  }
  const envelope = parsed as Record<string, unknown>
  if (parsedCode !== 200 && parsedCode !== 0) {
    if (epoch !== sessionEpoch) return false
    if (refused) {
      clearStoredCredentials()
      return false
    }
    const msg = typeof envelope.msg === 'string' ? envelope.msg.trim() : ''
    throw new Error(msg || '刷新登录状态失败')
  }
  const data = (envelope.data && typeof envelope.data === 'object' ? envelope.data : {}) as Record<string, unknown>
  const read = (value: unknown) => (typeof value === 'string' ? value.trim() : typeof value === 'number' ? String(value) : '')
  const renewedPair: RenewedCredentials = {
    accessToken: read(data.access_token),
    refreshToken: read(data.refresh_token),
    userSig: read(data.user_sig),
    imUserId: read(data.im_user_id) || read(data.imUserId),
  }
  if (epoch !== sessionEpoch) {
    // The session ended (switch or logout) while the server was already rotating its tokens. The spent
    // refresh token is worthless now, so the new pair goes to the stored account it belongs to (if it
    // is still remembered); the current session's keys are left alone.
    if (renewedPair.accessToken && renewedPair.userSig && renewedPair.imUserId) replaceStoredAccountCredentials(refreshToken, renewedPair)
    return false
  }
  if (!renewedPair.accessToken || !renewedPair.userSig || !renewedPair.imUserId) {
    clearStoredCredentials()
    return false
  }
  if (storedPairReplaced(refreshToken)) return true
  // All keys are written in this one task, with nothing awaited in between, so no navigation or other
  // request can observe half a pair. The refresh token goes first: should the desktop store keep only
  // part of the writes, a new refresh token with an old access token still renews, the reverse cannot.
  if (renewedPair.refreshToken) storage.set(StorageKeys.refreshToken, renewedPair.refreshToken)
  storage.set(StorageKeys.accessToken, renewedPair.accessToken)
  storage.set(StorageKeys.userSig, renewedPair.userSig)
  storage.set(StorageKeys.imUserId, renewedPair.imUserId)
  return true
}

/** Renews the session's credentials; every caller during one renewal shares its result. */
export function renewSessionCredentials(): Promise<boolean> {
  if (!refreshInFlight) {
    refreshInFlight = refreshOnce().finally(() => {
      refreshInFlight = null
    })
  }
  return refreshInFlight
}

// ---- Public client ----

export const http = {
  request<T = unknown>(config: HttpRequestConfig): Promise<HttpResponse<T>> {
    return send(config, 'first') as Promise<HttpResponse<T>>
  },
  get<T = unknown>(url: string, options: HttpRequestOptions = {}): Promise<HttpResponse<T>> {
    return this.request<T>({ ...options, url, method: 'GET' })
  },
  post<T = unknown>(url: string, data?: unknown, options: HttpRequestOptions = {}): Promise<HttpResponse<T>> {
    return this.request<T>({ ...options, url, method: 'POST', data })
  },
  put<T = unknown>(url: string, data?: unknown, options: HttpRequestOptions = {}): Promise<HttpResponse<T>> {
    return this.request<T>({ ...options, url, method: 'PUT', data })
  },
  delete<T = unknown>(url: string, options: HttpRequestOptions = {}): Promise<HttpResponse<T>> {
    return this.request<T>({ ...options, url, method: 'DELETE' })
  },
}

/** Tests: forget the session state (epoch, notice time, running refresh, handler). */
export function resetHttpForTests(): void {
  sessionEpoch = 0
  lastNoticeAt = Number.NEGATIVE_INFINITY
  refreshInFlight = null
  unauthorizedHandler = null
  transport = defaultTransport
}
