// The chat SDK module for browser builds that talk to the chat world of the stand-in: the same
// shape as the real package, with every instance connected to the world over WebSocket.

import { createChatWorldModule, type ChatTransport, type SdkAnswer } from './sdk'

declare global {
  // Set by a page or test before the first instance is created, to reach another stand-in.
  var __ORVANE_CHAT_WORLD_URL__: string | undefined
}

declare const __CHAT_WORLD_URL__: string | undefined

function worldUrl(): string {
  if (globalThis.__ORVANE_CHAT_WORLD_URL__) return globalThis.__ORVANE_CHAT_WORLD_URL__
  if (typeof __CHAT_WORLD_URL__ === 'string' && __CHAT_WORLD_URL__) return __CHAT_WORLD_URL__
  return 'ws://127.0.0.1:18080/chat-world'
}

/** The stand-in's upload path beside the chat world's socket. */
export function uploadUrlOf(socketUrl: string): string {
  const url = new URL(socketUrl)
  url.protocol = url.protocol === 'wss:' ? 'https:' : 'http:'
  url.pathname = UPLOAD_PATH
  url.search = ''
  return url.toString()
}

const UPLOAD_PATH = '/chat-world/upload'

/** Sends the bytes as the request body; the stand-in answers {url} once its upload delay has passed. */
function uploadOverHttp(socketUrl: string, file: Blob, name: string, contentType: string, onProgress: (p: number) => void): Promise<string> {
  return new Promise((resolve, reject) => {
    const xhr = new XMLHttpRequest()
    const query = new URLSearchParams({ name, type: contentType })
    xhr.open('POST', `${uploadUrlOf(socketUrl)}?${query.toString()}`)
    xhr.setRequestHeader('content-type', 'application/octet-stream')
    // The last step belongs to the stand-in's answer, so the bytes sent count up to 0.99.
    xhr.upload.onprogress = (event) => {
      if (event.lengthComputable && event.total > 0) onProgress(Math.min(0.99, event.loaded / event.total))
    }
    xhr.onload = () => {
      try {
        const answer = JSON.parse(xhr.responseText) as { url?: string; code?: number; message?: string }
        if (xhr.status === 200 && answer.url) {
          onProgress(1)
          resolve(answer.url)
        } else {
          reject({ code: answer.code ?? 2250, message: answer.message ?? `upload failed (${xhr.status})` })
        }
      } catch {
        reject({ code: 2250, message: `upload failed (${xhr.status})` })
      }
    }
    xhr.onerror = () => reject({ code: 2250, message: 'upload failed' })
    onProgress(0)
    xhr.send(file)
  })
}

export function webSocketTransport(url: string = worldUrl()): ChatTransport {
  const socket = new WebSocket(url)
  const pending = new Map<number, { resolve: (a: SdkAnswer) => void; reject: (e: unknown) => void }>()
  const queue: string[] = []
  let nextId = 1
  let sink: ((event: string, data: unknown) => void) | null = null
  let droppedListener: ((methods: string[]) => void) | null = null
  let closed = false

  const failAll = (message: string) => {
    for (const p of pending.values()) p.reject({ code: 2800, message })
    pending.clear()
  }
  socket.addEventListener('open', () => {
    for (const text of queue.splice(0)) socket.send(text)
  })
  socket.addEventListener('message', (event: MessageEvent) => {
    let msg: Record<string, unknown>
    try {
      msg = JSON.parse(String(event.data)) as Record<string, unknown>
    } catch {
      return
    }
    if (msg.hello) {
      droppedListener?.(((msg.hello as Record<string, unknown>).dropped as string[]) ?? [])
    } else if (typeof msg.id === 'number') {
      const p = pending.get(msg.id)
      pending.delete(msg.id)
      if (msg.ok) p?.resolve(msg.value as SdkAnswer)
      else p?.reject(msg.error)
    } else if (typeof msg.event === 'string') {
      sink?.(msg.event, msg.data)
    }
  })
  socket.addEventListener('close', () => {
    closed = true
    failAll('connection to the chat world closed')
  })

  return {
    call(method, args) {
      if (closed) return Promise.reject({ code: 2800, message: 'connection to the chat world closed' })
      const id = nextId++
      const text = JSON.stringify({ id, method, args })
      return new Promise<SdkAnswer>((resolve, reject) => {
        pending.set(id, { resolve, reject })
        if (socket.readyState === WebSocket.OPEN) socket.send(text)
        else queue.push(text)
      })
    },
    setEventSink(next) {
      sink = next
    },
    onDroppedMethods(listener) {
      droppedListener = listener
    },
    upload(file, name, contentType, onProgress) {
      return uploadOverHttp(url, file, name, contentType, onProgress)
    },
    close() {
      closed = true
      socket.close()
    },
  }
}

const ChatWorldSdk = createChatWorldModule(() => webSocketTransport())

export const create = ChatWorldSdk.create
export const EVENT = ChatWorldSdk.EVENT
export const TYPES = ChatWorldSdk.TYPES
export const VERSION = ChatWorldSdk.VERSION
export default ChatWorldSdk
