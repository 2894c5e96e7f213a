// Writes the own profile. Only the fields present are sent: a missing field leaves the server's value.
import { ApiPath } from '@/core/apiPath'
import { asObject, envelopeBody, toApiError } from '@/core/envelope'
import { http } from '@/core/http'

export interface ProfileUpdate {
  nickname?: string | null
  sex?: '0' | '1' | '2' | null
  /** yyyy-mm-dd; given as null it is sent as null (cleared). */
  birthday?: string | null
  province?: string | null
  city?: string | null
  address?: string | null
  bio?: string | null
  profileTags?: string[] | null
  avatarOssId?: string | null
  momentsCoverOssId?: string | null
  profileCardCoverOssId?: string | null
}

export function profileUpdateBody(update: ProfileUpdate): Record<string, unknown> {
  const body: Record<string, unknown> = {}
  for (const key of ['nickname', 'sex', 'province', 'city', 'address', 'bio', 'profileTags'] as const) {
    if (update[key] !== undefined && update[key] !== null) body[key] = update[key]
  }
  if ('birthday' in update && update.birthday !== undefined) body.birthday = update.birthday
  const ids: [keyof ProfileUpdate, string][] = [
    ['avatarOssId', 'avatar'],
    ['momentsCoverOssId', 'momentsCover'],
    ['profileCardCoverOssId', 'profileCardCover'],
  ]
  for (const [key, name] of ids) {
    const value = update[key]
    if (typeof value === 'string' && value.trim()) body[name] = value.trim()
  }
  return body
}

export const profileUpdateRepository = {
  async updateProfile(update: ProfileUpdate): Promise<Record<string, unknown>> {
    try {
      const response = await http.put(ApiPath.appUserProfileUpdate, profileUpdateBody(update))
      return asObject(envelopeBody(response.data, '更新资料失败').data) ?? {}
    } catch (error) {
      throw toApiError(error, '更新资料失败')
    }
  },
}
