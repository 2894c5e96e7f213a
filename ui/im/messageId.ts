// The id of a chat message: its own id when it has one, otherwise one built from what identifies it
// (sequence, client sequence, random and time, a custom signal's fields), and as the last resort a
// fingerprint of its content, so that an event and a history page give the same message one id.

import { type AnyRecord, asRecord, firstCount, firstText, firstTextOf, isRecord, parseJsonRecord, textOf } from './fields'

/** 32-bit FNV-1a over UTF-16 code units, lower-case hexadecimal. */
export function fnv1a(text: string): string {
  let hash = 2166136261
  for (let i = 0; i < text.length; i++) {
    hash ^= text.charCodeAt(i)
    hash = Math.imul(hash, 16777619)
  }
  return (hash >>> 0).toString(16)
}

function stableJson(value: unknown, depth = 0): string {
  if (depth > 4) return ''
  if (Array.isArray(value)) return `[${value.map((v) => stableJson(v, depth + 1)).join(',')}]`
  if (isRecord(value)) {
    return `{${Object.keys(value)
      .sort()
      .map((k) => `${JSON.stringify(k)}:${stableJson(value[k], depth + 1)}`)
      .join(',')}}`
  }
  if (typeof value === 'string' || typeof value === 'number' || typeof value === 'boolean') return JSON.stringify(value)
  return 'null'
}

const SENDER_KEYS = ['from', 'fromAccount', 'sender', 'userID', 'userId']

function customSignalId(conversationID: string, dataText: string, message: AnyRecord, source: AnyRecord): string {
  const outer = parseJsonRecord(dataText) ?? {}
  const inner = parseJsonRecord(outer.data) ?? {}
  const innerData = asRecord(inner.data)
  const invite = firstText(outer, ['inviteID', 'inviteId', 'invite_id']) || firstText(inner, ['inviteID', 'inviteId', 'invite_id'])
  const actionRaw = outer.actionType
  const action = typeof actionRaw === 'number' ? Math.trunc(actionRaw) : /^\s*-?\d+\s*$/.test(textOf(actionRaw)) ? Number(textOf(actionRaw)) : 0
  const cmd = firstText(innerData, ['cmd'])
  const group = firstText(outer, ['groupID', 'groupId'])
  const inviter = firstText(innerData, ['inviter']) || firstText(outer, ['inviter'])
  const sender = firstTextOf([message, source], SENDER_KEYS)
  if (invite || action > 0 || cmd || group || inviter) {
    const parts = [conversationID, 'custom-signal', invite || 'no-invite']
    if (action > 0) parts.push(`action:${action}`)
    if (cmd) parts.push(`cmd:${cmd}`)
    if (group) parts.push(`group:${group}`)
    if (inviter) parts.push(`inviter:${inviter}`)
    if (sender) parts.push(`sender:${sender}`)
    return parts.filter((p) => p !== '').join(':')
  }
  return [conversationID, 'custom-raw', sender || 'unknown', `h${fnv1a(dataText)}`].join(':')
}

export function stableMessageId(message: AnyRecord, source: AnyRecord, conversationID: string, type: string, dataText: string): string {
  const own = firstText(message, ['ID', 'msgID', 'id']) || firstText(source, ['ID', 'msgID', 'id'])
  if (own) return own
  const sequence = firstCount(message, ['sequence', 'seq', 'lastSequence']) || firstCount(source, ['sequence', 'seq', 'lastSequence'])
  if (sequence > 0) return `${conversationID}:seq:${sequence}`
  const clientSequence = firstCount(message, ['clientSequence']) || firstCount(source, ['clientSequence'])
  if (clientSequence > 0) return `${conversationID}:client-seq:${clientSequence}`
  const random = firstCount(message, ['random']) || firstCount(source, ['random'])
  const time = firstCount(message, ['time', 'clientTime', 'timestamp']) || firstCount(source, ['time', 'clientTime', 'timestamp'])
  if (random > 0 || time > 0) {
    const payload = asRecord(source.payload)
    const op = firstText(payload, ['operationType', 'opType', 'tipsType', 'groupTipsType']) || 'op'
    const parts = [conversationID, type || 'message', op]
    if (random > 0) parts.push(`random:${random}`)
    if (time > 0) parts.push(`time:${time}`)
    return parts.filter((p) => p !== '').join(':')
  }
  if (type === 'TIMCustomElem') return customSignalId(conversationID, dataText, message, source)
  // Nothing identifies the message: a fingerprint of its content keeps the id the same every time
  // the same message is read (an event and a history page must agree).
  const sender = firstTextOf([message, source], SENDER_KEYS)
  return [conversationID, type || 'message', `fp-${fnv1a(`${sender}\n${stableJson(source.payload)}\n${dataText}`)}`].join(':')
}
