// The signed-in user's summary that the rail and its profile card show, read from the cached user
// record and then completed by the chat service's own profile.
import { asObject } from '@/core/envelope'

export const DEFAULT_PROFILE_NAME = 'Orvane用户'
export const UNKNOWN = '未知'

export interface ProfileSummary {
  name: string
  avatar: string
  username: string
  prettyId: string
  gender: string
  location: string
  birthday: string
  signature: string
  cover: string
}

export function emptyProfileSummary(): ProfileSummary {
  return { name: DEFAULT_PROFILE_NAME, avatar: '', username: '', prettyId: '', gender: UNKNOWN, location: UNKNOWN, birthday: UNKNOWN, signature: '', cover: '' }
}

type Plain = Record<string, unknown>

function firstText(source: Plain, keys: readonly string[]): string {
  for (const key of keys) {
    const value = source[key]
    if (typeof value === 'string' && value.trim()) return value.trim()
    if (typeof value === 'number' && Number.isFinite(value)) return String(value)
  }
  return ''
}

/** Eight digits become yyyy-mm-dd; a leading date followed by a blank or "T" keeps the date; other texts stay. */
export function readBirthday(value: string): string {
  const text = value.trim()
  if (/^\d{8}$/.test(text)) return `${text.slice(0, 4)}-${text.slice(4, 6)}-${text.slice(6, 8)}`
  const dated = /^(\d{4}-\d{2}-\d{2})(?:$|[ T])/.exec(text)
  if (dated) return dated[1]
  return text
}

/** "男", "女" or "未知" for the many forms a gender arrives in. */
export function readGender(value: unknown): string {
  if (value === null || value === undefined) return UNKNOWN
  const text = String(value).trim()
  if (!text) return UNKNOWN
  const lower = text.toLowerCase()
  if (['男', 'male', '1', 'gender_type_male'].includes(lower)) return '男'
  if (['女', 'female', '2', 'gender_type_female'].includes(lower) || lower.includes('female')) return '女'
  if (lower.includes('male')) return '男'
  const n = Number.parseInt(text, 10)
  if (n === 1) return '男'
  if (n === 2) return '女'
  return UNKNOWN
}

/** `sex` counts from 0: "0" 男, "1" 女, "2" 未知; other values read like `gender`. */
function readSex(value: unknown): string {
  const text = String(value ?? '').trim()
  if (text === '0') return '男'
  if (text === '1') return '女'
  if (text === '2') return UNKNOWN
  return readGender(value)
}

export function readProfileSummary(record: unknown): ProfileSummary {
  const o = asObject(record) ?? {}
  const summary = emptyProfileSummary()
  summary.name = firstText(o, ['name', 'nickname', 'username', 'account', 'email']) || DEFAULT_PROFILE_NAME
  summary.avatar = firstText(o, ['avatar', 'avatarUrl', 'avatar_url'])
  summary.username = firstText(o, ['username', 'userName', 'user_name', 'account'])
  summary.prettyId = firstText(o, ['prettyId', 'pretty_id', 'premiumId', 'premium_id', 'beautifulNo', 'beautiful_no'])
  summary.signature = firstText(o, ['signature', 'sign', 'bio', 'selfSignature', 'self_signature'])
  summary.location = firstText(o, ['location', 'region', 'city', 'province', 'area', 'country']) || UNKNOWN
  const birthday = firstText(o, ['birthday', 'birthDay', 'birth_day', 'birthdayAt'])
  summary.birthday = birthday ? readBirthday(birthday) : UNKNOWN
  const gender = firstText(o, ['gender'])
  summary.gender = gender ? readGender(gender) : firstText(o, ['sex']) ? readSex(o.sex) : UNKNOWN
  summary.cover = firstText(o, ['profileCardCover', 'profile_card_cover', 'cover', 'coverUrl', 'bgUrl'])
  return summary
}

/** The cached user record's text, or an empty summary when it is missing or not JSON. */
export function readProfileSummaryFromText(text: string | null): ProfileSummary {
  if (!text) return emptyProfileSummary()
  try {
    return readProfileSummary(JSON.parse(text))
  } catch {
    return emptyProfileSummary()
  }
}

/** The chat service's own profile, where it has values, over the summary. */
export function applyChatProfile(summary: ProfileSummary, profile: unknown): ProfileSummary {
  const o = asObject(profile)
  if (!o) return summary
  const next = { ...summary }
  const nick = firstText(o, ['nick'])
  if (nick) next.name = nick
  const avatar = firstText(o, ['avatar'])
  if (avatar) next.avatar = avatar
  if (o.gender !== undefined && o.gender !== null && o.gender !== '' && o.gender !== 0) {
    const gender = readGender(o.gender)
    if (gender !== UNKNOWN) next.gender = gender
  }
  const location = firstText(o, ['location'])
  if (location) next.location = location
  const birthday = firstText(o, ['birthday'])
  if (birthday && birthday !== '0') next.birthday = readBirthday(birthday)
  const signature = firstText(o, ['selfSignature'])
  if (signature) next.signature = signature
  return next
}
