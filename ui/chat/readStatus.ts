// Whether the user shows read states (the privacy setting, on unless stored off). Off, neither side sees
// read marks: the message view draws none and the messages the user sends ask for no read receipt.
import { storage, StorageKeys } from '@/core/storage'
import { groupKinds } from '@/im'

const OFF = new Set(['0', 'false'])

function readStatusOn(): boolean {
  return !OFF.has(storage.get(StorageKeys.privacyShowReadStatus) ?? '')
}

/** A message sent to `target` asks for read receipts: the setting is on and the conversation has them. */
export function wantsReadReceipt(target: { id?: string; kind?: string } | null | undefined): boolean {
  return readStatusOn() && groupKinds.supportsReadReceipt(target)
}
