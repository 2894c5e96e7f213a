// The thank-you gift after a good review: the picker pays through the order gift call (the server
// delivers the message). Each gift of an order keeps its request id "order-{orderId}-{ms}" until its
// payment succeeds, so a retry after a lost answer is charged once, even after another gift was tried
// in between.
import { createKeyedRequestIds, type KeyedRequestIds } from '@/core/requestIdKeeper'
import { giftRepository } from './giftRepository'
import { openGiftPicker, type GiftPickerOutcome } from './giftRequests'
import { rewardVisualFromPayload } from './rewardQueue'

/** The kept ids of each order, by gift. */
const keepers = new Map<string, KeyedRequestIds>()

function keeperFor(orderId: string, now: () => number): KeyedRequestIds {
  let keeper = keepers.get(orderId)
  if (!keeper) {
    keeper = createKeyedRequestIds(() => `order-${orderId}-${now()}`)
    keepers.set(orderId, keeper)
  }
  return keeper
}

export function openOrderReviewGift(input: { orderId: string; providerName: string }, now: () => number = Date.now): Promise<GiftPickerOutcome | null> {
  return openGiftPicker({
    receiverName: input.providerName,
    async send(gift, fundPassword) {
      const keeper = keeperFor(input.orderId, now)
      const requestId = keeper.idFor({ giftId: gift.id })
      const result = await giftRepository.sendForOrder({ orderId: input.orderId, giftId: gift.id, requestId, fundPassword })
      // An order takes one thank-you gift: once it is paid, no other gift of the order is retried.
      keepers.delete(input.orderId)
      return result
    },
    visual(gift, result) {
      return {
        ...rewardVisualFromPayload(result.customElemData, gift.name),
        ...(gift.pngUrl ? { imageUrl: gift.pngUrl } : {}),
        ...(gift.svgaUrl ? { svgaUrl: gift.svgaUrl } : {}),
        name: gift.name,
        headline: `「${gift.name}」已送给 ${input.providerName}`,
        subline: '你的好评和心意，TA 都会收到',
      }
    },
  })
}

/** Forgets kept ids (sign-out, account switch). */
export function resetOrderReviewGiftIds(): void {
  keepers.clear()
}
