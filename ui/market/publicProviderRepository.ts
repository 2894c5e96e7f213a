// Public provider records of the marketplace. Only the identity question is here so far: whether the
// signed-in account is itself a provider.
import { decodeData, toApiError } from '@/core/envelope'
import { http } from '@/core/http'

export const PROVIDER_IDENTITY_PATH = '/app/provider/identity'

/** true, 1 and the text "true" in any case mean yes; anything else no. */
export function readProviderFlag(data: unknown): boolean {
  if (data === true || data === 1) return true
  return typeof data === 'string' && data.trim().toLowerCase() === 'true'
}

export const publicProviderRepository = {
  async isProvider(): Promise<boolean> {
    try {
      const response = await http.get(PROVIDER_IDENTITY_PATH)
      return readProviderFlag(decodeData(response.data, '获取大神身份失败'))
    } catch (error) {
      throw toApiError(error, '获取大神身份失败')
    }
  },
}
