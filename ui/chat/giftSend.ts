// Gifts in a conversation: the receiver (the peer, or a member picked in a group), the gift picker,
// the payment under one request id per purchase, and the gift message that delivers it. A paid gift
// whose message failed is remembered, so the next attempt delivers it without paying again.

import { createGiftRequestIds, giftIdOf, giftNameOf, pendingGiftDeliveries } from './giftDeliveries'
import { businessConversationId, errorText, groupIdOf } from './localMessages'
import type { GiftReceiver, SendPipelineDeps } from './sendPorts'

/** Sending a gift in the open conversation: the receiver, the picker, the payment and its delivery. */
export function createGiftSend(deps: SendPipelineDeps): () => Promise<void> {
  const { host } = deps
  const giftRequestIds = createGiftRequestIds(deps.now ?? (() => Date.now()))

  return async function openGift(): Promise<void> {
    const gifts = deps.gifts
    const conversation = host.conversation()
    if (!gifts || !conversation || host.isOfficialConversation(conversation)) return
    const pending = pendingGiftDeliveries.get(conversation.id)
    let receiver: GiftReceiver | null
    if (pending) receiver = { imUserId: pending.receiverImUserId, displayName: pending.receiverName }
    else if (conversation.kind === 'c2c') receiver = { imUserId: conversation.userId ?? '', displayName: conversation.title?.trim() || '对方' }
    else receiver = await gifts.pickGiftReceiver(groupIdOf(conversation), host.selfUserId())
    if (!receiver || !receiver.imUserId) return
    const chosen = receiver
    const scene = conversation.kind === 'group' ? 'group' : 'c2c'
    const businessId = businessConversationId(conversation, chosen.imUserId)

    await gifts.openGiftPicker({
      receiverName: chosen.displayName,
      pending: pending ? { gift: pending.gift, result: pending.result } : null,
      send: async (gift, fundPassword) => {
        const giftId = giftIdOf(gift)
        // The same purchase keeps its request id until it is paid, so a retry after a lost answer is
        // recognised by the server and charged once.
        const purchase = { giftId, receiver: chosen.imUserId, conversation: businessId }
        const requestId = giftRequestIds.idFor(purchase)
        const result = await gifts.send({
          giftId,
          receiverImUserId: chosen.imUserId,
          scene,
          conversationId: businessId,
          ...(scene === 'group' ? { groupId: groupIdOf(conversation) } : {}),
          requestId,
          fundPassword,
        })
        giftRequestIds.succeeded(purchase)
        // Remembered at once, per user in storage: a paid gift survives a restart before delivery.
        pendingGiftDeliveries.set(conversation.id, { gift, result, receiverImUserId: chosen.imUserId, receiverName: chosen.displayName, failedMessageId: '' })
        return result
      },
      deliver: async (gift, result) => {
        const earlier = pendingGiftDeliveries.get(conversation.id)
        if (earlier?.failedMessageId) host.remove(conversation.id, earlier.failedMessageId)
        if (!earlier) pendingGiftDeliveries.set(conversation.id, { gift, result, receiverImUserId: chosen.imUserId, receiverName: chosen.displayName, failedMessageId: '' })
        let createdId = ''
        try {
          const sent = await deps.ops().sendGiftMessage({
            conversationID: conversation.id,
            kind: conversation.kind,
            ...(conversation.kind === 'c2c' ? { userID: conversation.userId ?? '' } : {}),
            customElemData: String(result.customElemData ?? ''),
            summary: `[礼物] ${giftNameOf(gift)}`,
            needReadReceipt: host.needReadReceipt(conversation),
            onCreated: (message) => {
              createdId = message.messageID
              host.append(conversation.id, message)
            },
          })
          host.replace(conversation.id, createdId, sent)
          pendingGiftDeliveries.delete(conversation.id)
        } catch (error) {
          if (createdId) {
            host.patch(conversation.id, createdId, { status: 'fail' })
            pendingGiftDeliveries.markFailed(conversation.id, createdId)
          }
          throw error instanceof Error ? error : new Error(errorText(error, '发送礼物失败'))
        }
      },
    })
  }
}
