// The request slots of the gift picker and the group receiver picker. Any view asks with a request and
// awaits the outcome; the dialogs mounted once at the app root read the slots. A new request answers the
// open one with null, so at most one picker of each kind is ever open.
import { shallowRef } from 'vue'
import type { GiftItem, GiftSendResult } from './giftRepository'
import type { RewardVisual } from './rewardQueue'

export interface PendingGift {
  gift: GiftItem
  result: GiftSendResult
}

export interface GiftPickerRequest {
  receiverName: string
  send(gift: GiftItem, fundPassword: string): Promise<GiftSendResult>
  /** Sends the chat message of a paid gift; without it the server delivers. */
  deliver?(gift: GiftItem, result: GiftSendResult): Promise<void>
  visual?(gift: GiftItem, result: GiftSendResult): RewardVisual
  /** A gift already paid whose message is still undelivered. */
  pending?: PendingGift | null
}

export interface GiftPickerOutcome {
  gift: GiftItem
  result: GiftSendResult
  delivered: boolean
}

export interface GiftReceiver {
  imUserId: string
  displayName: string
  avatar: string
}

export interface GiftReceiverRequest {
  groupId: string
  selfUserId: string
}

interface Slot<Request, Outcome> {
  request: Request
  resolve(outcome: Outcome | null): void
}

export const giftPickerSlot = shallowRef<Slot<GiftPickerRequest, GiftPickerOutcome> | null>(null)
export const giftReceiverSlot = shallowRef<Slot<GiftReceiverRequest, GiftReceiver> | null>(null)

export function openGiftPicker(request: GiftPickerRequest): Promise<GiftPickerOutcome | null> {
  giftPickerSlot.value?.resolve(null)
  return new Promise((resolve) => {
    giftPickerSlot.value = { request, resolve }
  })
}

export function closeGiftPicker(outcome: GiftPickerOutcome | null = null): void {
  const slot = giftPickerSlot.value
  giftPickerSlot.value = null
  slot?.resolve(outcome)
}

export function pickGiftReceiver(groupId: string, selfUserId: string): Promise<GiftReceiver | null> {
  giftReceiverSlot.value?.resolve(null)
  return new Promise((resolve) => {
    giftReceiverSlot.value = { request: { groupId, selfUserId }, resolve }
  })
}

export function closeGiftReceiver(outcome: GiftReceiver | null = null): void {
  const slot = giftReceiverSlot.value
  giftReceiverSlot.value = null
  slot?.resolve(outcome)
}
