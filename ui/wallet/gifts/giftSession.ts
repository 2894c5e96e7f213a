// What the gifts keep for one signed-in account, dropped on sign-out and account switch: the reward
// queue, the inbox's played set, open pickers and the kept review-gift request ids.
import { closeGiftPicker, closeGiftReceiver } from './giftRequests'
import { clearOrderGiftEffects } from './orderGiftInbox'
import { resetOrderReviewGiftIds } from './orderReviewGift'
import { clearRewardQueue } from './rewardQueue'

export function resetGiftSession(): void {
  clearRewardQueue()
  clearOrderGiftEffects()
  closeGiftPicker(null)
  closeGiftReceiver(null)
  resetOrderReviewGiftIds()
}
