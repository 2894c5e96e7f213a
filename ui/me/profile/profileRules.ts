// Pure rules of the profile editor. Every limit counts Unicode code points of the trimmed text, so that
// a nickname of 30 emoji is 30 characters, as the user sees it.

export type EditorSex = 0 | 1 | 2 // 0 unknown, 1 male, 2 female

export const PROFILE_LIMITS = Object.freeze({ nickname: 30, province: 50, city: 50, address: 200, bio: 500, tags: 4, tag: 6 })

export function codePoints(text: string): number {
  return Array.from(text).length
}

/** The text cut to at most `max` code points (a typing cap that never splits an emoji's surrogates). */
export function capCodePoints(text: string, max: number): string {
  const chars = Array.from(text)
  return chars.length <= max ? text : chars.slice(0, max).join('')
}

function field(record: Record<string, unknown>, key: string): string {
  const value = record[key]
  return typeof value === 'string' ? value.trim() : typeof value === 'number' ? String(value) : ''
}

/** The server's `sex` ("0" male, "1" female, "2" unknown), else its `gender`, as the editor's value. */
export function readSex(record: Record<string, unknown>): EditorSex {
  if (record.sex !== undefined && record.sex !== null) {
    const sex = field(record, 'sex').toLowerCase()
    if (sex === '0' || sex === 'male') return 1
    if (sex === '1' || sex === 'female') return 2
    return 0
  }
  const gender = field(record, 'gender').toLowerCase()
  if (gender === '1') return 1
  if (gender === '2' || gender.includes('female')) return 2
  if (gender.includes('male')) return 1
  return 0
}

export function sexCode(sex: EditorSex): '0' | '1' | '2' {
  return sex === 1 ? '0' : sex === 2 ? '1' : '2'
}

const pad = (n: number, width = 2) => String(n).padStart(width, '0')

/** A birthday as yyyy-mm-dd, or null for anything that is not one. */
export function readBirthday(value: unknown): string | null {
  const text = typeof value === 'number' && Number.isFinite(value) ? String(Math.trunc(value)) : typeof value === 'string' ? value.trim() : ''
  if (!text || text === '0') return null
  if (/^\d{10,13}$/.test(text)) {
    const ms = text.length === 10 ? Number(text) * 1000 : Number(text)
    const date = new Date(ms)
    if (Number.isNaN(date.getTime())) return null
    return `${pad(date.getFullYear(), 4)}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}`
  }
  const dated = /^(\d{4}-\d{2}-\d{2})(?:$|[ T])/.exec(text)
  if (dated) return dated[1]
  if (/^\d{8}$/.test(text)) return `${text.slice(0, 4)}-${text.slice(4, 6)}-${text.slice(6, 8)}`
  return null
}

export type TagProblem = 'comma' | 'tooLong' | null

export function tagProblem(tag: string): TagProblem {
  if (/[,，\r\n]/.test(tag)) return 'comma'
  if (codePoints(tag.trim()) > PROFILE_LIMITS.tag) return 'tooLong'
  return null
}

/** Tags trimmed, without empty ones, faulty ones and repeats, at most four. */
export function normalizeTags(list: readonly unknown[]): string[] {
  const out: string[] = []
  for (const item of list) {
    if (typeof item !== 'string') continue
    const tag = item.trim()
    if (!tag || tagProblem(tag) || out.includes(tag)) continue
    out.push(tag)
    if (out.length === PROFILE_LIMITS.tags) break
  }
  return out
}

/** The stored tags: a list, a JSON list text or a comma-separated text. */
export function readTags(record: Record<string, unknown>): string[] {
  const raw = record.profile_tags ?? record.profileTags ?? record.tags
  if (Array.isArray(raw)) return normalizeTags(raw)
  if (typeof raw !== 'string' || !raw.trim()) return []
  const text = raw.trim()
  if (text.startsWith('[')) {
    try {
      const parsed: unknown = JSON.parse(text)
      if (Array.isArray(parsed)) return normalizeTags(parsed)
    } catch {
      // Not JSON after all: read it as a comma-separated text.
    }
  }
  return normalizeTags(text.split(/[,，]/))
}

export interface ProfileForm {
  nickname: string
  province: string
  city: string
  address: string
  bio: string
  tags: string[]
}

/** The first problem in the order the user reads the form, or null. */
export function validateProfile(form: ProfileForm): string | null {
  const nickname = form.nickname.trim()
  if (!nickname) return '昵称不能为空'
  if (codePoints(nickname) > PROFILE_LIMITS.nickname) return '昵称不能超过 30 个字'
  if (codePoints(form.province.trim()) > PROFILE_LIMITS.province) return '省份不能超过 50 个字'
  if (codePoints(form.city.trim()) > PROFILE_LIMITS.city) return '城市不能超过 50 个字'
  if (codePoints(form.address.trim()) > PROFILE_LIMITS.address) return '详细地址不能超过 200 个字'
  if (codePoints(form.bio.trim()) > PROFILE_LIMITS.bio) return '个人简介不能超过 500 个字'
  for (const tag of form.tags) {
    const problem = tagProblem(tag)
    if (problem === 'comma') return '标签不能包含逗号或换行'
    if (problem === 'tooLong') return '单个标签不能超过 6 个字'
  }
  return null
}

/** What adding a tag answers: the new list, or the warning. A repeat changes nothing. */
export function addTag(tags: readonly string[], input: string): { tags: string[]; warning: string | null } {
  const tag = input.trim()
  if (!tag) return { tags: [...tags], warning: null }
  if (tags.length >= PROFILE_LIMITS.tags) return { tags: [...tags], warning: '最多添加 4 个标签' }
  const problem = tagProblem(tag)
  if (problem === 'comma') return { tags: [...tags], warning: '标签不能包含逗号或换行' }
  if (problem === 'tooLong') return { tags: [...tags], warning: '单个标签不能超过 6 个字' }
  if (tags.includes(tag)) return { tags: [...tags], warning: null }
  return { tags: [...tags, tag], warning: null }
}

export interface Completeness {
  missing: string[]
  count: number
}

export function completeness(input: { nickname: string; avatar: string; sex: EditorSex; birthday: string | null }): Completeness {
  const missing: string[] = []
  if (!input.nickname.trim()) missing.push('昵称')
  if (!input.avatar.trim()) missing.push('头像')
  if (input.sex === 0) missing.push('性别')
  if (!input.birthday) missing.push('生日')
  return { missing, count: 4 - missing.length }
}

export function rewardLine(rule: { amount: number; earned: boolean | null } | null, complete: boolean): string {
  if (!rule) return ''
  if (rule.earned === true) return `已获得 +${rule.amount} 成长值`
  if (complete) return `保存后自动发放 +${rule.amount} 成长值`
  if (rule.earned === false) return `补齐后可得 +${rule.amount} 成长值（一次性）`
  return `完善资料可得 +${rule.amount} 成长值（一次性）`
}

export function daysInMonth(year: number, month: number): number {
  return new Date(year, month, 0).getDate()
}
