// The chat world's state: users, groups, sessions, messages by conversation, per-user conversation
// state, stored files and the test controls' bookkeeping, with the one entry every SDK call goes
// through. Its members are open to the world's own modules (model, controls, handlers); the stand-in
// and tests use `call` and the control API.
import type { ChatWorld } from './world'
import { CALL_LOG_LIMIT, type ChatWorldOptions, type ConvState, type Handler, type Stored, type WorldFile, WORLD_FILE_PATH, WorldError, type WorldGroup, type WorldSession, type WorldUser } from './wire'

export abstract class WorldState {
  readonly users = new Map<string, WorldUser>()
  readonly groups = new Map<string, WorldGroup>()
  readonly sessions = new Set<WorldSession>()
  readonly messages = new Map<string, Stored[]>()
  readonly byId = new Map<string, Stored>()
  readonly convState = new Map<string, Map<string, ConvState>>()
  readonly expiredSigs = new Map<string, Set<string>>()
  readonly statusSubscribers = new Map<string, Set<string>>()
  readonly failures = new Map<string, { code: number; message: string; skip: number }[]>()
  readonly dropped = new Set<string>()
  readonly callLog: { userId: string | null; method: string; args: unknown[] }[] = []
  readonly files = new Map<string, WorldFile>()
  readonly mergers = new Map<string, unknown[]>()
  readonly transcripts = new Map<string, string>()
  nextSessionId = 1
  seq = 1
  nextFileId = 1
  readonly now: () => number
  readonly onEvent?: ChatWorldOptions['onEvent']
  readonly fileBase: () => string
  /** How long an upload takes before its URL is answered (tests of the sending state set it). */
  uploadDelayMs = 0
  /** While set, the status calls answer every user in `failureUserList` as a plan without the feature does. */
  statusUnsupported = false

  constructor(options: ChatWorldOptions = {}) {
    this.now = options.now ?? (() => Date.now())
    this.onEvent = options.onEvent
    this.fileBase = options.fileBase ?? (() => 'http://127.0.0.1:18080')
    this.seed = options.seed
  }

  readonly seed?: (world: ChatWorld) => void
  seedPending = true

  /** Puts the seed in when it is due (every call and control does this first). */
  ensureSeeded(): void {
    if (!this.seedPending) return
    this.seedPending = false
    this.seed?.(this as unknown as ChatWorld)
  }

  /** Forgets everything but the open sessions (which stay connected, as pages do across a reset). */
  clear(): void {
    this.users.clear()
    this.groups.clear()
    this.messages.clear()
    this.byId.clear()
    this.convState.clear()
    this.expiredSigs.clear()
    this.statusSubscribers.clear()
    this.failures.clear()
    this.dropped.clear()
    this.callLog.splice(0)
    this.files.clear()
    this.mergers.clear()
    this.transcripts.clear()
    this.uploadDelayMs = 0
    this.statusUnsupported = false
    this.seedPending = true
  }

  // ---- Files ----

  /** Keeps a file and answers the http URL it is served under. */
  storeFile(bytes: Uint8Array, name: string, contentType: string): string {
    const id = `f${this.nextFileId++}${Math.floor(Math.random() * 1e6).toString(36)}`
    const clean = [...String(name || 'file')].map((c) => (c.charCodeAt(0) < 32 || '\\/:*?"<>|'.includes(c) ? '_' : c)).join('')
    this.files.set(id, { id, name: clean, contentType: contentType || 'application/octet-stream', bytes })
    return `${this.fileBase()}${WORLD_FILE_PATH}/${id}/${encodeURIComponent(clean)}`
  }

  /** Every stored file, oldest first (tests read what the page uploaded). */
  listFiles(): WorldFile[] {
    return [...this.files.values()]
  }

  /** A stored file by the id in its URL. */
  file(id: string): WorldFile | undefined {
    this.ensureSeeded()
    return this.files.get(id)
  }

  /** Stores an upload after the world's upload delay, reporting progress from 0 to 1. */
  async upload(bytes: Uint8Array, name: string, contentType: string, onProgress?: (p: number) => void): Promise<string> {
    onProgress?.(0)
    if (this.uploadDelayMs > 0) {
      await new Promise((r) => setTimeout(r, this.uploadDelayMs / 2))
      onProgress?.(0.5)
      await new Promise((r) => setTimeout(r, this.uploadDelayMs / 2))
    }
    const url = this.storeFile(bytes, name, contentType)
    onProgress?.(1)
    return url
  }

  droppedMethods(): string[] {
    return [...this.dropped]
  }

  /** Every call made so far (tests read it to count calls). */
  calls(method?: string): { userId: string | null; method: string; args: unknown[] }[] {
    return method ? this.callLog.filter((c) => c.method === method) : [...this.callLog]
  }

  async call(session: WorldSession, method: string, args: unknown[]): Promise<{ code: 0; data: unknown }> {
    this.ensureSeeded()
    this.callLog.push({ userId: session.userId, method, args })
    // A long session keeps the latest calls only.
    if (this.callLog.length > CALL_LOG_LIMIT) this.callLog.splice(0, this.callLog.length - CALL_LOG_LIMIT)
    if (this.dropped.has(method)) throw new WorldError(7013, `${method} is not supported`)
    const queue = this.failures.get(method)
    const head = queue?.[0]
    if (head && head.skip > 0) head.skip -= 1
    else if (head) {
      queue.shift()
      throw new WorldError(head.code, head.message)
    }
    const handler = this.handlers[method]
    if (!handler) throw new WorldError(7013, `${method} is not supported`)
    if (method !== 'login' && !session.userId) throw new WorldError(6014, 'not logged in')
    const data = await handler(session, args)
    return { code: 0, data: data ?? {} }
  }


  /** The SDK methods the world answers, by name (filled by the chat world from its handler modules). */
  protected abstract readonly handlers: Record<string, Handler>
}
