// Gifts: the list (kept 6 hours), paying a gift in a chat or once per order after a review, and the
// pending order-review effects the receiving provider plays. Amounts are integer cents throughout.
import { syncBalanceAfterPayment } from '@/auth'
import { ApiPath } from '@/core/apiPath'
import { ApiError, asObject, int, text } from '@/core/envelope'
import { requestData } from '@/core/apiCall'
import { http } from '@/core/http'

export interface GiftItem {
  id: string
  giftCode: string
  name: string
  pngUrl: string
  svgaUrl: string
  assetKind: string
  priceCents: number
}

export interface GiftSendResult {
  giftNo: string
  giftName: string
  totalCents: number
  /** The text of the chat message that carries the gift; empty when the server sent none. */
  customElemData: string
}

export interface OrderGiftEffect {
  giftNo: string
  senderName: string
  rating: number
  customElemData: string
}

export interface GiftSendInput {
  giftId: string
  receiverImUserId: string
  scene: 'c2c' | 'group'
  quantity?: number
  fundPassword: string
  requestId: string
  conversationId?: string
  groupId?: string
}

export interface OrderGiftSendInput {
  orderId: string
  giftId: string
  requestId: string
  fundPassword: string
}

export const GIFT_LIST_LIFETIME_MS = 6 * 60 * 60 * 1000
/** The gift was charged but the server handed back no message to deliver. */
export const GIFT_PAYLOAD_MISSING_TEXT = '礼物已扣款，但服务端未返回消息载荷，请联系客服'

export function mapGiftItem(raw: unknown): GiftItem | null {
  const data = asObject(raw)
  if (!data) return null
  const id = text(data.id)
  const name = text(data.name)
  if (!id || !name) return null
  return {
    id,
    giftCode: text(data.giftCode),
    name,
    pngUrl: text(data.pngOssId) || text(data.pngUrl),
    svgaUrl: text(data.svgaOssId) || text(data.svgaUrl),
    assetKind: text(data.assetKind).toUpperCase() || 'PNG',
    priceCents: int(data.priceCents),
  }
}

function mapSendResult(raw: unknown): GiftSendResult {
  const data = asObject(raw) ?? {}
  return {
    giftNo: text(data.giftNo),
    giftName: text(data.giftName),
    totalCents: int(data.totalCents),
    customElemData: typeof data.customElemData === 'string' ? data.customElemData : '',
  }
}

function mapEffect(raw: unknown): OrderGiftEffect | null {
  const data = asObject(raw)
  if (!data || !text(data.giftNo)) return null
  return {
    giftNo: text(data.giftNo),
    senderName: text(data.senderName),
    rating: int(data.rating),
    customElemData: typeof data.customElemData === 'string' ? data.customElemData : '',
  }
}

/** An error that says the gift was paid: the caller must neither retry the payment nor keep it as pending. */
export class GiftChargedWithoutPayloadError extends ApiError {
  constructor(readonly result: GiftSendResult) {
    super(GIFT_PAYLOAD_MISSING_TEXT)
  }
}

let cache: { items: GiftItem[]; at: number } | null = null

export const giftRepository = {
  cached(): GiftItem[] | null {
    return cache?.items ?? null
  },
  invalidate(): void {
    cache = null
  },
  async list(force = false, now: () => number = Date.now): Promise<GiftItem[]> {
    if (!force && cache && cache.items.length > 0 && now() - cache.at < GIFT_LIST_LIFETIME_MS) return cache.items
    const items = await requestData('获取礼物列表失败', () => http.get(ApiPath.giftList), (data) => {
      const rows = Array.isArray(data) ? data : asObject(data)?.rows
      return (Array.isArray(rows) ? rows : []).map(mapGiftItem).filter((item): item is GiftItem => item !== null)
    })
    cache = { items, at: now() }
    return items
  },
  async send(input: GiftSendInput): Promise<GiftSendResult> {
    const body: Record<string, unknown> = {
      giftId: input.giftId,
      receiverImUserId: input.receiverImUserId,
      scene: input.scene,
      quantity: input.quantity ?? 1,
      fundPassword: input.fundPassword,
      requestId: input.requestId,
    }
    if (input.conversationId) body.conversationId = input.conversationId
    if (input.groupId) body.groupId = input.groupId
    const result = await requestData('送出礼物失败', () => http.post(ApiPath.giftSend, body), mapSendResult)
    // The server accepted the payment: the balance changed whatever follows.
    syncBalanceAfterPayment()
    // Charged but nothing to deliver: say so plainly; this is no failed payment and no pending resend.
    if (!result.customElemData.trim()) throw new GiftChargedWithoutPayloadError(result)
    return result
  },
  async sendForOrder(input: OrderGiftSendInput): Promise<GiftSendResult> {
    const result = await requestData('送出礼物失败', () => http.post(ApiPath.giftOrderSend, { ...input }), mapSendResult)
    syncBalanceAfterPayment()
    return result
  },
  pendingOrderEffects(): Promise<OrderGiftEffect[]> {
    return requestData('获取礼物动效失败', () => http.get(ApiPath.giftOrderEffectsPending), (data) => {
      const rows = Array.isArray(data) ? data : asObject(data)?.rows
      return (Array.isArray(rows) ? rows : []).map(mapEffect).filter((item): item is OrderGiftEffect => item !== null)
    })
  },
  async markOrderEffectsShown(giftNos: string[]): Promise<void> {
    if (giftNos.length === 0) return
    await requestData('标记礼物动效失败', () => http.post(ApiPath.giftOrderEffectsShown, { giftNos }), () => undefined)
  },
}
