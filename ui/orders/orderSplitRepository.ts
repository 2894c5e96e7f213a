// Order splits: the owner's calls on the shares of a split order. Every result is the split plan as the
// server now keeps it, except sharing, which also names the invitee and whether the card reached them.
import { callApi } from '@/core/apiCall'
import { ApiPath } from '@/core/apiPath'
import { asObject, decodeData, envelopeBody, toApiError } from '@/core/envelope'
import { http } from '@/core/http'
import { normalizePerson, normalizeSplitPlan, type OrderPerson, type SplitPlan } from './serviceOrder'

export interface SplitShareAnswer {
  plan: SplitPlan
  invitee: OrderPerson | null
  /** The invitation card reached the invitee's private chat (false when they blocked the owner). */
  cardSent: boolean
}

const EMPTY_PLAN_SOURCE = {}

function slotPath(orderId: string, slotNo: number, action: string): string {
  return `${ApiPath.orderSplits}/${encodeURIComponent(orderId)}/slots/${encodeURIComponent(String(slotNo))}/${action}`
}

function planOf(fallback: string) {
  return (raw: unknown): SplitPlan => normalizeSplitPlan(asObject(decodeData(raw, fallback)) ?? EMPTY_PLAN_SOURCE) as SplitPlan
}

export const orderSplitRepository = {
  create(orderId: string, version: number, percents: number[]): Promise<SplitPlan> {
    const fallback = '创建拆分方案失败'
    return callApi(fallback, () => http.post(`${ApiPath.orderSplits}/${encodeURIComponent(orderId)}`, { version, percents }), planOf(fallback))
  },
  cancel(orderId: string): Promise<SplitPlan> {
    const fallback = '取消拆分失败'
    return callApi(fallback, () => http.post(`${ApiPath.orderSplits}/${encodeURIComponent(orderId)}/cancel`, {}), planOf(fallback))
  },
  /** Shares a slot with the user of a private conversation (`peer` is that conversation's user id). */
  share(orderId: string, slotNo: number, peer: string): Promise<SplitShareAnswer> {
    const fallback = '分享分份失败'
    return callApi(fallback, () => http.post(slotPath(orderId, slotNo, 'share'), { inviteePublicUserId: peer }), (raw) => {
      const data = asObject(decodeData(raw, fallback)) ?? {}
      return { plan: normalizeSplitPlan(asObject(data.plan) ?? EMPTY_PLAN_SOURCE) as SplitPlan, invitee: normalizePerson(data.invitee), cardSent: data.cardSent === true }
    })
  },
  reclaim(orderId: string, slotNo: number): Promise<SplitPlan> {
    const fallback = '收回分份失败'
    return callApi(fallback, () => http.post(slotPath(orderId, slotNo, 'reclaim'), {}), planOf(fallback))
  },
  /** Takes back a share whose member never uploaded a start proof in time. */
  async reclaimStalled(orderId: string, slotNo: number): Promise<void> {
    try {
      const response = await http.post(slotPath(orderId, slotNo, 'reclaim-stalled'), {})
      envelopeBody(response.data, '收回分份失败')
    } catch (error) {
      throw toApiError(error, '收回分份失败')
    }
  },
}
