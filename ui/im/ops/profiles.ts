// The user's own chat profile, other users' profiles and online status with its subscriptions.

import { asRecord, firstText, textOf } from '../fields'
import type { UserProfile, UserStatus } from '../records'
import { normalizeUserProfile, normalizeUserStatus } from '../profileRecords'
import { answerOf, chunks, errorMessageOf, fail, type ImHost, method, uniqueIds } from './host'
import type { MyChatProfile, MyProfileUpdate } from './types'

export const USER_STATUS_BATCH = 500
export const USER_STATUS_SUBSCRIBE_BATCH = 100

const LOCATION_KEYS = ['region', 'location', 'city', 'province', 'area', 'country']

/** 2 for female, 1 for male, else the number given or 0; female is tested first ("FEMALE" contains "MALE"). */
export function genderOf(value: unknown): number {
  const text = textOf(value)
  const upper = text.toUpperCase()
  if (text === 'Gender_Type_Female' || upper.includes('FEMALE') || text === '2') return 2
  if (text === 'Gender_Type_Male' || upper.includes('MALE') || text === '1') return 1
  const n = Number(value)
  return Number.isFinite(n) && typeof value === 'number' ? n : 0
}

/** Whether a status answer's text says the service plan lacks online status. */
export function saysStatusUnsupported(message: unknown): boolean {
  const m = String(message ?? '').toLowerCase()
  return ['套餐包不支持', '旗舰版', 'package does not support', 'not support'].some((w) => m.includes(w))
}

export class ProfileOps {
  /** Set once the service plan turns out to lack online status: every status call is a no-op then. */
  userStatusCapabilityUnsupported = false

  constructor(private readonly host: ImHost) {}

  private async tim() {
    try {
      return (await this.host.ensureInitialized()) ? this.host.tim() : null
    } catch {
      return null
    }
  }

  async getMyProfile(): Promise<MyChatProfile | null> {
    const get = method(await this.tim(), 'getMyProfile')
    if (!get) return null
    try {
      const p = asRecord(answerOf(await get()))
      const userId = firstText(p, ['userID', 'userId'])
      if (!userId && !firstText(p, ['nick', 'nickname'])) return null
      return {
        userId,
        nick: firstText(p, ['nick', 'nickname']),
        avatar: firstText(p, ['avatar', 'avatarUrl']),
        gender: genderOf(p.gender),
        signature: firstText(p, ['selfSignature', 'signature']),
        birthday: textOf(p.birthday),
        location: firstText(p, ['location']) || firstText(asRecord(p.customInfo), LOCATION_KEYS),
      }
    } catch (error) {
      console.warn('[imService] getMyProfile failed', error)
      return null
    }
  }

  async getMyProfileBasic(): Promise<{ userId: string; nick: string; avatar: string } | null> {
    const p = await this.getMyProfile()
    return p ? { userId: p.userId, nick: p.nick, avatar: p.avatar } : null
  }

  async updateMyProfile(update: MyProfileUpdate): Promise<void> {
    const options: Record<string, unknown> = {}
    const u = update ?? {}
    if (u.nick !== undefined) options.nick = u.nick
    if (u.avatar !== undefined) options.avatar = u.avatar
    if (u.selfSignature !== undefined) options.selfSignature = u.selfSignature
    if (u.gender !== undefined) {
      options.gender =
        u.gender === 1
          ? this.host.sdkType('GENDER_MALE', 'Gender_Type_Male')
          : u.gender === 2
            ? this.host.sdkType('GENDER_FEMALE', 'Gender_Type_Female')
            : this.host.sdkType('GENDER_UNKNOWN', 'Gender_Type_Unknown')
    }
    if (u.birthday !== undefined) options.birthday = u.birthday === null ? 0 : u.birthday
    if (u.location !== undefined) options.location = u.location
    if (!Object.keys(options).length) return
    let ok = false
    try {
      ok = await this.host.ensureInitialized()
    } catch {
      ok = false
    }
    const tim = this.host.tim()
    if (!ok || !tim) fail('IM未初始化')
    const set = method(tim, 'updateMyProfile')
    if (!set) fail('当前IM SDK不支持更新资料')
    try {
      await set(options)
    } catch (error) {
      console.warn('[imService] updateMyProfile failed', error)
      fail('IM同步失败')
    }
  }

  /** Friend and user profiles merged per id; the first non-empty value of each field wins. */
  async getUserProfiles(userIDs: string[]): Promise<UserProfile[]> {
    const ids = uniqueIds(userIDs)
    if (!ids.length) return []
    const tim = await this.tim()
    if (!tim) return []
    const merged = new Map<string, UserProfile>()
    const take = (list: unknown) => {
      for (const raw of Array.isArray(list) ? list : []) {
        const p = normalizeUserProfile(raw)
        if (!p) continue
        const had = merged.get(p.userID)
        if (!had) {
          merged.set(p.userID, p)
          continue
        }
        for (const key of Object.keys(p) as (keyof UserProfile)[]) if (!had[key]) had[key] = p[key]
      }
    }
    for (const name of ['getFriendProfile', 'getUserProfile']) {
      const get = method(tim, name)
      if (!get) continue
      try {
        const data = answerOf(await get({ userIDList: ids }))
        const r = asRecord(data)
        take(Array.isArray(data) ? data : (r.friendList ?? r.profileList ?? r.list ?? r.userProfileList))
      } catch (error) {
        console.warn(`[imService] ${name} failed`, error)
      }
    }
    return ids.map((id) => merged.get(id)).filter((p): p is UserProfile => !!p)
  }

  private markUnsupported(operation: string): void {
    this.userStatusCapabilityUnsupported = true
    console.info(`[imService] ${operation} disabled because current IM package does not support user status`)
  }

  /** Examines an answer's failure list; true when it says the capability is missing. */
  private examine(operation: string, answer: unknown): boolean {
    const failures = asRecord(answerOf(answer)).failureUserList
    if (!Array.isArray(failures) || !failures.length) return false
    if (failures.some((f) => saysStatusUnsupported(asRecord(f).message))) {
      this.markUnsupported(operation)
      return true
    }
    console.warn(`[imService] ${operation} partially failed`, failures)
    return false
  }

  async getUserStatus(userIDs: string[]): Promise<Map<string, UserStatus>> {
    const out = new Map<string, UserStatus>()
    if (this.userStatusCapabilityUnsupported) return out
    const ids = uniqueIds(userIDs)
    if (!ids.length) return out
    const get = method(await this.tim(), 'getUserStatus')
    if (!get) return out
    for (const batch of chunks(ids, USER_STATUS_BATCH)) {
      if (this.userStatusCapabilityUnsupported) break
      try {
        const answer = await get({ userIDList: batch })
        const data = asRecord(answerOf(answer))
        for (const raw of Array.isArray(data.successUserList) ? data.successUserList : []) {
          const s = normalizeUserStatus(raw)
          if (s) out.set(s.userID, s)
        }
        if (this.examine('getUserStatus', answer)) break
      } catch (error) {
        if (saysStatusUnsupported(errorMessageOf(error))) {
          this.markUnsupported('getUserStatus')
          break
        }
        console.warn('[imService] getUserStatus batch failed', error)
      }
    }
    return out
  }

  private async subscription(name: 'subscribeUserStatus' | 'unsubscribeUserStatus', userIDs: string[]): Promise<void> {
    if (this.userStatusCapabilityUnsupported || !this.host.isInitialized()) return
    const ids = uniqueIds(userIDs)
    const call = method(this.host.tim(), name)
    if (!ids.length || !call) return
    for (const batch of chunks(ids, USER_STATUS_SUBSCRIBE_BATCH)) {
      if (this.userStatusCapabilityUnsupported) return
      try {
        const answer = await call({ userIDList: batch })
        if (this.examine(name, answer)) return
      } catch (error) {
        if (saysStatusUnsupported(errorMessageOf(error))) {
          this.markUnsupported(name)
          return
        }
        console.warn(`[imService] ${name} batch failed`, error)
      }
    }
  }

  subscribeUserStatus(userIDs: string[]): Promise<void> {
    return this.subscription('subscribeUserStatus', userIDs)
  }

  unsubscribeUserStatus(userIDs: string[]): Promise<void> {
    return this.subscription('unsubscribeUserStatus', userIDs)
  }

  async unsubscribeAllUserStatus(): Promise<void> {
    if (this.userStatusCapabilityUnsupported || !this.host.isInitialized()) return
    try {
      await method(this.host.tim(), 'unsubscribeUserStatus')?.()
    } catch (error) {
      if (saysStatusUnsupported(errorMessageOf(error))) this.markUnsupported('unsubscribeUserStatus')
      else console.warn('[imService] unsubscribeAllUserStatus failed', error)
    }
  }
}

