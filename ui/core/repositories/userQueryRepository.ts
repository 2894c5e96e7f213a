// The public profile of one user, looked up by id, public number, phone, e-mail or keyword. The server
// mixes snake_case and camelCase; a snake_case key that is present and not null wins.
import { ApiPath } from '@/core/apiPath'
import { asObject, envelopeCode, isSuccessCode } from '@/core/envelope'
import { http } from '@/core/http'

export interface UserProfile {
  id: string
  username: string
  nickname: string
  avatar?: string
  momentsCover?: string
  profileCardCover?: string
  userLevel?: number
  badgeId?: string
  bio?: string
  sex?: string
  age?: number
  province?: string
  city?: string
  vipLevel?: number
  vipActive?: boolean
  vipIconUrl?: string
  isPremiumId?: string
  premiumLevel?: string
  queryBy?: string
  callSoundKey?: string
}

export interface UserQueryCriteria {
  keyword?: unknown
  type?: unknown
  id?: unknown
  phone?: unknown
  username?: unknown
  email?: unknown
}

type Plain = Record<string, unknown>

function pick(o: Plain, snake: string, camel?: string): unknown {
  const s = o[snake]
  if (s !== undefined && s !== null) return s
  return camel ? o[camel] : undefined
}

function asText(value: unknown): string {
  if (value === null || value === undefined || typeof value === 'object') return ''
  return String(value).trim()
}

function optText(value: unknown): string | undefined {
  return asText(value) || undefined
}

function optInt(value: unknown): number | undefined {
  const match = /^[+-]?\d+/.exec(asText(value))
  if (!match) return undefined
  const n = Number.parseInt(match[0], 10)
  return Number.isFinite(n) ? n : undefined
}

function optBool(value: unknown): boolean | undefined {
  if (typeof value === 'boolean') return value
  const t = asText(value).toLowerCase()
  if (!t) return undefined
  return t === 'true' || t === '1' || t === 'yes'
}

function mapUserProfile(o: Plain): UserProfile {
  const profile: UserProfile = { id: asText(o.id), username: asText(o.username), nickname: asText(o.nickname) }
  const optional: Partial<UserProfile> = {
    avatar: optText(o.avatar),
    momentsCover: optText(pick(o, 'moments_cover', 'momentsCover')),
    profileCardCover: optText(pick(o, 'profile_card_cover', 'profileCardCover')),
    userLevel: optInt(pick(o, 'user_level', 'userLevel')),
    badgeId: optText(pick(o, 'badge_id', 'badgeId')),
    bio: optText(o.bio),
    sex: optText(o.sex),
    age: optInt(o.age),
    province: optText(o.province),
    city: optText(o.city),
    vipLevel: optInt(pick(o, 'vip_level', 'vipLevel')),
    vipActive: optBool(pick(o, 'vip_active', 'vipActive')),
    vipIconUrl: optText(pick(o, 'vip_icon_url', 'vipIconUrl')),
    isPremiumId: optText(pick(o, 'is_premium_id', 'isPremiumId')),
    premiumLevel: optText(pick(o, 'premium_level', 'premiumLevel')),
    queryBy: optText(pick(o, 'query_by', 'queryBy')),
    callSoundKey: optText(pick(o, 'call_sound_key', 'callSoundKey')),
  }
  for (const [key, value] of Object.entries(optional)) if (value !== undefined) (profile as unknown as Plain)[key] = value
  return profile
}

const CRITERIA = ['keyword', 'type', 'id', 'phone', 'username', 'email'] as const

export const userQueryRepository = {
  async query(criteria: UserQueryCriteria): Promise<UserProfile | null> {
    const params: Record<string, string> = {}
    for (const key of CRITERIA) {
      const value = asText(criteria[key])
      if (value) params[key] = value
    }
    if (!CRITERIA.some((key) => key !== 'type' && params[key])) return null
    const response = await http.get(ApiPath.appUserQuery, { params })
    const body = asObject(response.data)
    if (!body || !isSuccessCode(envelopeCode(body))) {
      const msg = body?.msg
      throw new Error(typeof msg === 'string' && msg.trim() ? msg : '查询用户资料失败')
    }
    const data = asObject(body.data)
    return data ? mapUserProfile(data) : null
  },
}
