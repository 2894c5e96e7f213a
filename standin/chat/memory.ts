// The chat SDK double in memory: every instance is a session of one shared chat world. Values
// cross the boundary as JSON copies, as they would over the network.

import { createChatWorldModule, type ChatSdkModuleShape, type ChatTransport } from './sdk'
import { ChatWorld, type WorldSession } from './world'

function copy<T>(value: T): T {
  return value === undefined ? value : (JSON.parse(JSON.stringify(value)) as T)
}

export function memoryTransport(world: ChatWorld): ChatTransport {
  let sink: ((event: string, data: unknown) => void) | null = null
  let session: WorldSession | null = world.openSession((event, data) => {
    const value = copy(data)
    queueMicrotask(() => sink?.(event, value))
  })
  return {
    async call(method, args) {
      if (!session) throw Object.assign(new Error('instance destroyed'), { code: 7012 })
      return copy(await world.call(session, method, copy(args)))
    },
    setEventSink(next) {
      sink = next
    },
    onDroppedMethods(listener) {
      listener(world.droppedMethods())
    },
    async upload(file, name, contentType, onProgress) {
      const bytes = new Uint8Array(await file.arrayBuffer())
      return world.upload(bytes, name, contentType, onProgress)
    },
    close() {
      if (session) world.closeSession(session)
      session = null
    },
  }
}

export interface MemoryChatModule extends ChatSdkModuleShape {
  world: ChatWorld
}

/** A chat SDK module backed by `world` (a fresh world when none is given). */
export function createMemoryChatModule(world: ChatWorld = new ChatWorld()): MemoryChatModule {
  return { ...createChatWorldModule(() => memoryTransport(world)), world }
}

/** The upload plug-in double: the chat world needs no upload service. */
export class ChatWorldUploadPlugin {}
