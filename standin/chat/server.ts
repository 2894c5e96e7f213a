// Serves the chat world over WebSocket (one connection per SDK instance of a page) and answers the
// chat world's control requests for tests. Mounted by the stand-in on its loopback server.

import type { IncomingMessage, Server, ServerResponse } from 'node:http'
import type { Duplex } from 'node:stream'
import { WebSocketServer, type WebSocket } from 'ws'
import { ChatWorld, WORLD_FILE_PATH, WorldError } from './world'
import { seedDemoWorld } from './seed'

export const CHAT_WORLD_PATH = '/chat-world'
export const CHAT_UPLOAD_PATH = '/chat-world/upload'
export const CHAT_CONTROL_PREFIX = '/__control/chat/'
const MAX_UPLOAD_BYTES = 120 * 1024 * 1024

export interface ChatWorldServerOptions {
  /** The stand-in's state: the world's seed joins its one `reset`. */
  state?: { onReset(area: string, reset: () => void): void }
  /** The stand-in's own address, for the URLs of stored files. */
  origin?: () => string
  /** Why a request may not use the world (null when it may): the stand-in's loopback guard. */
  refuse?: (request: IncomingMessage) => string | null
  /** Start from the demo seed (default true when `state` is given). */
  seed?: boolean
}

interface Request {
  id: number
  method: string
  args: unknown[]
}

function send(socket: WebSocket, value: unknown): void {
  if (socket.readyState === socket.OPEN) socket.send(JSON.stringify(value))
}

function errorOf(error: unknown): { code: number; message: string } {
  if (error instanceof WorldError) return { code: error.code, message: error.message }
  return { code: -1, message: error instanceof Error ? error.message : String(error) }
}

export interface ChatWorldServer {
  world: ChatWorld
  /** Handles the upgrade when it is for the chat world; answers whether it did. */
  handleUpgrade(request: IncomingMessage, socket: Duplex, head: Buffer): boolean
  /** Handles a control request when it is one; answers whether it did. */
  handleControl(request: IncomingMessage, response: ServerResponse): boolean
  close(): void
}

export function createChatWorldServer(options: ChatWorldServerOptions | ChatWorld = {}): ChatWorldServer {
  const opts: ChatWorldServerOptions = options instanceof ChatWorld ? {} : options
  const origin = opts.origin
  const seeded = opts.seed ?? opts.state !== undefined
  const world = options instanceof ChatWorld ? options : new ChatWorld({ ...(origin ? { fileBase: origin } : {}), ...(seeded ? { seed: seedDemoWorld } : {}) })
  // The seed comes back lazily, at the world's next use: other areas that add their demo users to the
  // world on their next request come first, and the seed keeps their avatars.
  const reseed = () => world.clear()
  opts.state?.onReset('chat', reseed)
  const wss = new WebSocketServer({ noServer: true, maxPayload: 16 * 1024 * 1024 })

  wss.on('connection', (socket: WebSocket) => {
    const session = world.openSession((event, data) => send(socket, { event, data }))
    send(socket, { hello: { dropped: world.droppedMethods() } })
    socket.on('message', (raw) => {
      let request: Request
      try {
        request = JSON.parse(String(raw)) as Request
      } catch {
        return
      }
      if (typeof request?.id !== 'number' || typeof request.method !== 'string') return
      const args = Array.isArray(request.args) ? request.args : []
      world.call(session, request.method, args).then(
        (value) => send(socket, { id: request.id, ok: true, value }),
        (error: unknown) => send(socket, { id: request.id, ok: false, error: errorOf(error) }),
      )
    })
    socket.on('close', () => world.closeSession(session))
    socket.on('error', () => world.closeSession(session))
  })

  const control: Record<string, (body: Record<string, unknown>) => unknown> = {
    'register-user': (b) => world.registerUser(b as { userID: string }),
    'inject-message': (b) => world.injectMessage(b as Parameters<ChatWorld['injectMessage']>[0]),
    'inject-system-notice': (b) => world.injectSystemNotice(String(b.userId), (b.payload ?? {}) as Record<string, unknown>),
    'inject-group-tip': (b) => world.injectGroupTip(String(b.groupID), (b.payload ?? {}) as Record<string, unknown>),
    'fail-next': (b) => world.failNext(String(b.method), Number(b.code), b.message === undefined ? undefined : String(b.message), Number(b.skip ?? 0)),
    'expire-signature': (b) => world.expireSignature(String(b.userId)),
    kick: (b) => world.kick(String(b.userId), b.type === undefined ? undefined : String(b.type)),
    'raise-error': (b) => world.raiseError(String(b.userId), Number(b.code), b.message === undefined ? undefined : String(b.message)),
    'drop-method': (b) => world.dropMethod(String(b.method)),
    'restore-method': (b) => world.restoreMethod(String(b.method)),
    calls: (b) => world.calls(b.method === undefined ? undefined : String(b.method)),
    'upload-delay': (b) => (world.uploadDelayMs = Math.max(0, Number(b.ms) || 0)),
    'status-unsupported': (b) => (world.statusUnsupported = b.enabled !== false),
    'bulk-conversations': (b) => world.bulkConversations(String(b.userId), Math.max(0, Number(b.count) || 0), b.start === undefined ? 1 : Number(b.start)),
    'bulk-history': (b) => world.bulkHistory(String(b.userId), String(b.conversationID), Math.max(0, Number(b.count) || 0), b.mixed === true),
    'peer-revoke': (b) => world.peerRevoke(String(b.messageID)),
    'peer-edit': (b) => world.peerEdit(String(b.messageID), String(b.text ?? '')),
    typing: (b) => world.typing(String(b.from), String(b.to), b.typing !== false),
    'read-by': (b) => world.readBy(String(b.messageID), Array.isArray(b.userIds) ? b.userIds.map(String) : []),
    messages: (b) => world.messagesOf(String(b.userId), String(b.conversationID)),
    conversation: (b) => world.setConversationState(String(b.userId), String(b.conversationID), (b.facts ?? {}) as Parameters<ChatWorld['setConversationState']>[2]),
    reset: () => {
      reseed()
      return true
    },
  }

  /** Uploads of the SDK double: the body is the file; the answer comes after the world's upload delay. */
  function handleUpload(request: IncomingMessage, response: ServerResponse): void {
    const reply = (status: number, value: unknown) => {
      if (response.headersSent) return
      response.writeHead(status, { 'content-type': 'application/json' })
      response.end(JSON.stringify(value))
    }
    const refused = opts.refuse?.(request)
    if (refused) return reply(403, { code: 403, message: refused })
    const url = new URL(request.url ?? '/', 'http://127.0.0.1')
    const chunks: Buffer[] = []
    let size = 0
    request.on('data', (c: Buffer) => {
      size += c.length
      if (size > MAX_UPLOAD_BYTES) {
        reply(413, { code: 2251, message: 'file too large' })
        request.destroy()
        return
      }
      chunks.push(c)
    })
    request.on('end', () => {
      if (size > MAX_UPLOAD_BYTES) return
      const bytes = new Uint8Array(Buffer.concat(chunks))
      world.upload(bytes, url.searchParams.get('name') ?? 'file', url.searchParams.get('type') ?? '').then(
        (fileUrl) => reply(200, { url: fileUrl }),
        (error: unknown) => reply(500, errorOf(error)),
      )
    })
  }

  /** Stored files (uploads and the seed's pictures), for any page: images load without CORS. */
  function handleFile(path: string, response: ServerResponse): void {
    const [id] = path.slice(WORLD_FILE_PATH.length + 1).split('/')
    const file = world.file(id ?? '')
    if (!file) {
      response.writeHead(404, { 'content-type': 'text/plain' })
      response.end('not found')
      return
    }
    response.writeHead(200, { 'content-type': file.contentType, 'content-length': String(file.bytes.length), 'cache-control': 'no-store' })
    response.end(Buffer.from(file.bytes))
  }

  return {
    world,
    handleUpgrade(request, socket, head) {
      const path = (request.url ?? '').split('?')[0]
      if (path !== CHAT_WORLD_PATH) return false
      wss.handleUpgrade(request, socket, head, (ws) => wss.emit('connection', ws, request))
      return true
    },
    handleControl(request, response) {
      const path = (request.url ?? '').split('?')[0]
      if (path === CHAT_UPLOAD_PATH && request.method === 'POST') {
        handleUpload(request, response)
        return true
      }
      if (path.startsWith(`${WORLD_FILE_PATH}/`) && (request.method === 'GET' || request.method === 'HEAD')) {
        handleFile(path, response)
        return true
      }
      if (!path.startsWith(CHAT_CONTROL_PREFIX) || request.method !== 'POST') return false
      const action = control[path.slice(CHAT_CONTROL_PREFIX.length)]
      const chunks: Buffer[] = []
      request.on('data', (c: Buffer) => chunks.push(c))
      request.on('end', () => {
        const reply = (status: number, value: unknown) => {
          response.writeHead(status, { 'content-type': 'application/json' })
          response.end(JSON.stringify(value ?? null))
        }
        if (!action) return reply(404, { error: 'unknown control action' })
        try {
          world.ensureSeeded()
          const text = Buffer.concat(chunks).toString('utf8')
          const body = text ? (JSON.parse(text) as Record<string, unknown>) : {}
          reply(200, { ok: true, value: action(body) ?? null })
        } catch (error) {
          reply(400, { ok: false, error: errorOf(error) })
        }
      })
      return true
    },
    close() {
      for (const client of wss.clients) client.terminate()
      wss.close()
    },
  }
}

/** Mounts the chat world on an HTTP server (upgrades on its path; control requests are separate). */
export function attachChatWorld(server: Server, chat: ChatWorldServer = createChatWorldServer()): ChatWorldServer {
  server.on('upgrade', (request: IncomingMessage, socket: Duplex, head: Buffer) => {
    if (!chat.handleUpgrade(request, socket, head)) socket.destroy()
  })
  return chat
}
