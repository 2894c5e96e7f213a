// The realtime signal bus: order-hall signals travel as custom messages in audio-video chat-room
// groups ("realtime channels"). They are taken out of received batches before anything else sees
// them, and handed to the subscribers of their schema.

import { type AnyRecord, asRecord, isRecord, mergedSource, textOf } from './fields'
import { type RealtimeSignal, parseRealtimeSignal } from './customMessage'
import { SYSTEM_CONVERSATION_ID } from './records'

type SignalHandler = (signal: RealtimeSignal) => void

const signalHandlers = new Set<{ schema: string; handler: SignalHandler }>()
const reconnectHandlers = new Set<() => void>()

export function onRealtimeSignal(schema: string, handler: SignalHandler): () => void {
  const entry = { schema, handler }
  signalHandlers.add(entry)
  return () => signalHandlers.delete(entry)
}

export function onRealtimeReconnected(handler: () => void): () => void {
  reconnectHandlers.add(handler)
  return () => reconnectHandlers.delete(handler)
}

export function dispatchRealtimeSignal(signal: RealtimeSignal): void {
  for (const { schema, handler } of [...signalHandlers]) {
    if (schema !== signal.schema) continue
    try {
      handler(signal)
    } catch (error) {
      console.warn('[im] realtime signal handler failed', error)
    }
  }
}

export function notifyRealtimeReconnected(): void {
  for (const handler of [...reconnectHandlers]) {
    try {
      handler()
    } catch (error) {
      console.warn('[im] realtime reconnect handler failed', error)
    }
  }
}

function belongsToChannel(message: AnyRecord, source: AnyRecord, type: string, channelIds: ReadonlySet<string>): boolean {
  const payload = asRecord(source.payload)
  const groupProfile = asRecord(payload.groupProfile)
  const conversationID = textOf(message.conversationID) || textOf(source.conversationID)
  // Group tips of the channels arrive in the system conversation. Group system notices share that
  // conversation but are join requests and the like for ordinary groups: they stay.
  if (type === 'TIMGroupTipElem' && conversationID === SYSTEM_CONVERSATION_ID) return true
  if (textOf(groupProfile.type) === 'AVChatRoom') return true
  if (!channelIds.size) return false
  const candidates = [
    conversationID.startsWith('GROUP') ? conversationID.slice(5) : '',
    textOf(message.to),
    textOf(groupProfile.groupID),
    textOf(payload.groupID),
  ]
  return candidates.some((id) => id !== '' && channelIds.has(id))
}

/**
 * Takes realtime signals and channel traffic out of a received batch. Signals go to their
 * subscribers. The batch itself comes back unchanged when nothing was taken out.
 */
export function takeRealtimeTraffic(batch: unknown[], channelIds: ReadonlySet<string>): unknown[] {
  let kept: unknown[] | null = null
  batch.forEach((raw, index) => {
    let remove = false
    if (isRecord(raw)) {
      try {
        const source = mergedSource(raw)
        const type = textOf(source.type) || textOf(raw.type)
        const data = asRecord(source.payload).data
        if (type === 'TIMCustomElem' && typeof data === 'string') {
          const signal = parseRealtimeSignal(data)
          if (signal) {
            dispatchRealtimeSignal(signal)
            remove = true
          }
        }
        if (!remove) remove = belongsToChannel(raw, source, type, channelIds)
      } catch {
        remove = false
      }
    }
    if (remove && !kept) kept = batch.slice(0, index)
    else if (!remove && kept) kept.push(raw)
  })
  return kept ?? batch
}

export function resetRealtimeBusForTests(): void {
  signalHandlers.clear()
  reconnectHandlers.clear()
}
