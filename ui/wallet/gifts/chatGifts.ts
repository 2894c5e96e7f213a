// The chat's way to gifts: the chat keeps its own pending deliveries and request ids and asks here for
// the receiver picker, the gift picker and the payment. The chat's stored gift records are read into the
// wallet's records at this one seam.
import { mapGiftItem, giftRepository, type GiftItem, type GiftSendResult } from './giftRepository'
import { openGiftPicker, pickGiftReceiver } from './giftRequests'

type Loose = Record<string, unknown>

function giftOf(raw: Loose): GiftItem {
  return mapGiftItem(raw) ?? { id: String(raw.id ?? raw.giftId ?? ''), giftCode: '', name: String(raw.name ?? raw.giftName ?? '礼物'), pngUrl: '', svgaUrl: '', assetKind: 'PNG', priceCents: 0 }
}

function resultOf(raw: Loose): GiftSendResult {
  return {
    giftNo: String(raw.giftNo ?? ''),
    giftName: String(raw.giftName ?? ''),
    totalCents: Number(raw.totalCents ?? 0) || 0,
    customElemData: typeof raw.customElemData === 'string' ? raw.customElemData : '',
  }
}

export interface ChatGiftRequest {
  receiverName: string
  pending: { gift: Loose; result: Loose } | null
  send(gift: Loose, fundPassword: string): Promise<Loose>
  deliver(gift: Loose, result: Loose): Promise<void>
}

export const chatGifts = {
  pickGiftReceiver: (groupId: string, selfUserId: string) => pickGiftReceiver(groupId, selfUserId),
  async openGiftPicker(request: ChatGiftRequest) {
    const outcome = await openGiftPicker({
      receiverName: request.receiverName,
      pending: request.pending ? { gift: giftOf(request.pending.gift), result: resultOf(request.pending.result) } : null,
      send: async (gift, password) => resultOf(await request.send(gift as unknown as Loose, password)),
      deliver: (gift, result) => request.deliver(gift as unknown as Loose, result as unknown as Loose),
    })
    return outcome ? { delivered: outcome.delivered, gift: outcome.gift as unknown as Loose, result: outcome.result as unknown as Loose } : null
  },
  send: (input: Parameters<typeof giftRepository.send>[0]) => giftRepository.send(input) as unknown as Promise<Loose>,
}
