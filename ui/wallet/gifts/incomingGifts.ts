// Which received chat messages play a gift animation: a gift card from someone else, not silently
// deleted, that names no receiver (a one-to-one gift), names this user, or arrives in the open
// conversation (so everyone in a group chat watching it sees the gift).
import { parseBrenvoBusinessCard } from '../businessCard'
import { rewardVisualFromGiftCard, type RewardVisual } from './rewardQueue'

export interface IncomingMessage {
  conversationID: string
  isSelf: boolean
  customData: string
  isSilentDeleted?: boolean
}

export function incomingGiftVisuals(batch: readonly IncomingMessage[], selfUserId: string, openConversationId: string): RewardVisual[] {
  const out: RewardVisual[] = []
  for (const message of batch) {
    if (message.isSelf || message.isSilentDeleted || !message.customData) continue
    const card = parseBrenvoBusinessCard(message.customData)
    if (card?.kind !== 'gift') continue
    const forMe = !card.receiverImUserId || card.receiverImUserId === selfUserId
    if (forMe || message.conversationID === openConversationId) out.push(rewardVisualFromGiftCard(card))
  }
  return out
}
