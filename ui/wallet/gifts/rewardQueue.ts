// The reward animations: what one animation shows (`RewardVisual`), how it is made from a gift card or a
// gift message's payload, and the one queue the full-window host plays from. The queue keeps at most three
// waiting visuals: a burst of gifts plays the newest ones instead of piling up minutes of animation.
import { shallowRef } from 'vue'
import { type GiftCard, parseBrenvoBusinessCard } from '../businessCard'

export interface RewardVisual {
  name: string
  senderLabel?: string
  imageUrl?: string
  svgaUrl?: string
  headline?: string
  subline?: string
}

export const MAX_QUEUED = 3
export const REWARD_ANIMATION_TIMEOUT_MS = 6000
export const REWARD_ANIMATION_GRACE_MS = 1500
export const REWARD_IMAGE_DURATION_MS = 1800

export function rewardVisualFromGiftCard(card: GiftCard): RewardVisual {
  const visual: RewardVisual = { name: card.quantity > 1 ? `${card.giftName} ×${card.quantity}` : card.giftName }
  if (card.senderName) visual.senderLabel = card.senderName
  if (card.pngUrl) visual.imageUrl = card.pngUrl
  if (card.svgaUrl) visual.svgaUrl = card.svgaUrl
  return visual
}

/** The visual of a gift message's payload text, or just the fallback name when it holds no gift. */
export function rewardVisualFromPayload(payload: string, fallbackName = '礼物'): RewardVisual {
  const card = parseBrenvoBusinessCard(payload)
  return card?.kind === 'gift' ? rewardVisualFromGiftCard(card) : { name: fallbackName }
}

export function rewardHeadline(visual: RewardVisual): string {
  if (visual.headline) return visual.headline
  return visual.senderLabel ? `${visual.senderLabel} 送出了 ${visual.name}` : `送出了 ${visual.name}`
}

export interface CurrentReward {
  id: number
  visual: RewardVisual
}

const waiting: RewardVisual[] = []
let sequence = 0
/** The reward on screen, read by `RewardAnimationHost`. */
export const currentReward = shallowRef<CurrentReward | null>(null)

function startNext(): void {
  const visual = waiting.shift()
  currentReward.value = visual ? { id: ++sequence, visual } : null
}

export function playReward(visual: RewardVisual): void {
  waiting.push(visual)
  // The oldest waiting one gives way: the newest gifts are the ones worth showing.
  while (waiting.length > MAX_QUEUED) waiting.shift()
  if (!currentReward.value) startNext()
}

/** The host is done with the reward of this id; an old id (already replaced) is ignored. */
export function finishReward(id: number): void {
  if (currentReward.value?.id !== id) return
  startNext()
}

export function clearRewardQueue(): void {
  waiting.length = 0
  currentReward.value = null
}

/** Visuals waiting behind the current one (for tests and the host's diagnostics). */
export function queuedRewards(): readonly RewardVisual[] {
  return waiting
}
