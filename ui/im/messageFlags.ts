// Flags a chat message carries in its own fields and custom data: revoked (also the bare revoke
// records some history pages hold), silently deleted, edited.

import { type AnyRecord, fieldOf, firstCount, firstTextOf, isRecord, parseJsonRecord, textOf, toBoolean } from './fields'

export function isMarkedRevoked(message: AnyRecord, source: AnyRecord): boolean {
  for (const r of [message, source]) {
    if (fieldOf(r, 'isRevoked') === true) return true
    if (
      Number(fieldOf(r, 'isPlaceMessage')) === 2 ||
      Number(fieldOf(r, 'msgFlagBits')) === 8 ||
      Number(fieldOf(r, 'lastMessageFlag')) === 8
    ) {
      return true
    }
    const cloud = parseJsonRecord(textOf(fieldOf(r, 'cloudCustomData')))
    if (cloud && toBoolean(cloud.isRevoke)) return true
  }
  return false
}

/** A history entry that is only the trace of a revoke: no type, no payload, a revoker and a sequence. */
export function isStandaloneRevoke(message: AnyRecord, source: AnyRecord, type: string): boolean {
  if (type) return false
  const payload = source.payload
  if (isRecord(payload) ? Object.keys(payload).length > 0 : payload !== undefined && payload !== null && payload !== '') return false
  const revoker = firstTextOf([message, source], ['revoker', 'revokerAccount', 'revokerUserID'])
  if (!revoker || firstCount(message, ['sequence', 'seq', 'lastSequence']) <= 0) return false
  return ['revoker', 'revokerInfo', 'revokeReason'].some((k) => k in message)
}

export function isSilentlyDeleted(cloudCustomData: string, localCustomData: string): boolean {
  const cloud = parseJsonRecord(cloudCustomData)
  if (cloud) return toBoolean(cloud.brenvoSilentDelete) || textOf(cloud.brenvoAction) === 'brenvo_silent_delete'
  const lower = `${cloudCustomData}\n${localCustomData}`.toLowerCase()
  return lower.includes('"brenvosilentdelete":true') || lower.includes('"brenvoaction":"brenvo_silent_delete"')
}

export function isEditedFlag(cloudCustomData: string): boolean {
  const cloud = parseJsonRecord(cloudCustomData)
  if (!cloud) return false
  const edited = cloud.messageEdited
  return edited === true || (isRecord(edited) && edited.edited === true)
}
