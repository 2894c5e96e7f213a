// Serves the chat world over WebSocket (one connection per SDK instance of a page) and answers the
// chat world's control requests for tests. Mounted by the stand-in on its loopback server.

import type { IncomingMessage, Server, ServerResponse } from 'node:http'
import type { Duplex } from 'node:stream'
import { WebSocketServer, type WebSocket } from 'ws'
import { ChatWorld, WorldError } from './world'

export const CHAT_WORLD_PATH = '/chat-world'
export const CHAT_CONTROL_PREFIX = '/__control/chat/'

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

export function createChatWorldServer(world: ChatWorld = new ChatWorld()): ChatWorldServer {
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
    'fail-next': (b) => world.failNext(String(b.method), Number(b.code), b.message === undefined ? undefined : String(b.message)),
    'expire-signature': (b) => world.expireSignature(String(b.userId)),
    kick: (b) => world.kick(String(b.userId), b.type === undefined ? undefined : String(b.type)),
    'raise-error': (b) => world.raiseError(String(b.userId), Number(b.code), b.message === undefined ? undefined : String(b.message)),
    'drop-method': (b) => world.dropMethod(String(b.method)),
    'restore-method': (b) => world.restoreMethod(String(b.method)),
    calls: (b) => world.calls(b.method === undefined ? undefined : String(b.method)),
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
