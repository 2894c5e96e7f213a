// The referral programme's calls and the binding of an order bought outside the platform.
import { callApi } from '@/core/apiCall'
import { asObject, decodeData, decodeObject, decodePage, id, type ApiPage } from '@/core/envelope'
import { http } from '@/core/http'
import { readInvitee, readOverview, type Invitee, type ReferralOverview } from './referralModel'
import { ApiPath } from '@/core/apiPath'

export const ReferralApiPath = {
  overview: ApiPath.appReferralOverview,
  invitees: ApiPath.appReferralInvitees,
  externalBind: ApiPath.appServiceOrdersExternalBind,
} as const

export const referralRepository = {
  loadOverview(): Promise<ReferralOverview> {
    const fallback = '获取推荐官信息失败'
    return callApi(fallback, () => http.get(ReferralApiPath.overview), (body) => decodeObject(body, readOverview, fallback))
  },

  loadInvitees(page: number, pageSize = 20): Promise<ApiPage<Invitee>> {
    const fallback = '获取邀请记录失败'
    return callApi(fallback, () => http.get(ReferralApiPath.invitees, { params: { pageNum: page, pageSize } }), (body) => decodePage(body, readInvitee, fallback))
  },
}

export const externalOrderRepository = {
  /** Claims an order entered for a purchase made outside; the number travels URL-encoded in the query. */
  bindExternalOrder(externalOrderNo: string): Promise<{ orderId: string }> {
    const fallback = '绑定第三方订单失败'
    return callApi(fallback, () => http.post(ReferralApiPath.externalBind, undefined, { params: { externalOrderNo } }), (body) => ({ orderId: id(asObject(decodeData(body, fallback))?.id, '服务订单') }))
  },
}
