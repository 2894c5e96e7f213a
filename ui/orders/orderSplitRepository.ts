// Order splits: the owner's calls on the shares of a split order.
import { ApiPath } from '@/core/apiPath'
import { envelopeBody, toApiError } from '@/core/envelope'
import { http } from '@/core/http'

export const orderSplitRepository = {
  /** Takes back a share whose member never uploaded a start proof in time. */
  async reclaimStalled(orderId: string, slotNo: number): Promise<void> {
    try {
      const response = await http.post(`${ApiPath.orderSplits}/${encodeURIComponent(orderId)}/slots/${encodeURIComponent(String(slotNo))}/reclaim-stalled`, {})
      envelopeBody(response.data, '收回分份失败')
    } catch (error) {
      throw toApiError(error, '收回分份失败')
    }
  },
}
