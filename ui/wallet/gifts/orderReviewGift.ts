// The thank-you gift after a good review: the picker pays through the order gift call (the server
// delivers the message), and the request id "order-{orderId}-{ms}" is kept for the same order and gift
// until the payment succeeds, so a retry after a lost answer is charged once.
import { createRequestIdKeeper } from '@/core/requestIdKeeper'
import { giftRepository } from './giftRepository'
import { openGiftPicker, type GiftPickerOutcome } from './giftRequests'
import { rewardVisualFromPayload } from './rewardQueue'

const keepers = new Map<string, ReturnType<typeof createRequestIdKeeper>>()

function keeperFor(orderId: string, now: () => number) {
  let keeper = keepers.get(orderId)
  if (!keeper) {
    keeper = createRequestIdKeeper(() => `order-${orderId}-${now()}`)
    keepers.set(orderId, keeper)
  }
  return keeper
}

export function openOrderReviewGift(input: { orderId: string; providerName: string }, now: () => number = Date.now): Promise<GiftPickerOutcome | null> {
  const keeper = keeperFor(input.orderId, now)
  return openGiftPicker({
    receiverName: input.providerName,
    async send(gift, fundPassword) {
      const requestId = keeper.idFor({ orderId: input.orderId, giftId: gift.id })
      const result = await giftRepository.sendForOrder({ orderId: input.orderId, giftId: gift.id, requestId, fundPassword })
      keeper.succeeded()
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
