// Client of the youth-mode area. The guardian password and the SMS reset code travel only inside
// encrypted request bodies and are never kept by the client.
import { envelopeBody, toApiError } from '@/core/envelope'
import { http } from '@/core/http'
import { decodeYouthStatus, type YouthModeStatus } from './youthModeStatus'
import { ApiPath } from '@/core/apiPath'

export const YouthApiPath = Object.freeze({
  status: ApiPath.appMinorStatus,
  enable: ApiPath.appMinorEnable,
  disable: ApiPath.appMinorDisable,
  unlock: ApiPath.appMinorUnlock,
  heartbeat: ApiPath.appMinorHeartbeat,
  resetSmsCode: ApiPath.appMinorResetSmsCode,
  resetRequest: ApiPath.appMinorResetRequest,
})

const ENCRYPTED = { headers: { isEncrypt: 'true' } }

async function statusOf(call: Promise<{ data: unknown }>, fallback: string): Promise<YouthModeStatus> {
  try {
    const response = await call
    return decodeYouthStatus(envelopeBody(response.data, fallback).data)
  } catch (error) {
    throw toApiError(error, fallback)
  }
}

export const youthModeRepository = {
  status: () => statusOf(http.get(YouthApiPath.status), '获取青少年模式状态失败'),
  enable: (password: string, confirmPassword: string) => statusOf(http.post(YouthApiPath.enable, { password, confirmPassword }, ENCRYPTED), '开启青少年模式失败'),
  disable: (password: string) => statusOf(http.post(YouthApiPath.disable, { password }, ENCRYPTED), '关闭青少年模式失败'),
  unlock: (password: string) => statusOf(http.post(YouthApiPath.unlock, { password }, ENCRYPTED), '解除时长限制失败'),
  heartbeat: (seconds: number) => statusOf(http.post(YouthApiPath.heartbeat, { seconds }), '同步使用时长失败'),
  requestReset: (smsCode: string) => statusOf(http.post(YouthApiPath.resetRequest, { smsCode }, ENCRYPTED), '申请重置监护密码失败'),
  async sendResetSmsCode(): Promise<void> {
    try {
      envelopeBody((await http.get(YouthApiPath.resetSmsCode)).data, '发送验证码失败')
    } catch (error) {
      throw toApiError(error, '发送验证码失败')
    }
  },
}

export type YouthModeRepository = typeof youthModeRepository
