// Group reads and changes: lists, profiles, members and their roles, mutes and name cards, joining,
// leaving, applications. Reads never throw; changes throw the user's text.

import { asRecord, firstCount, firstText, firstTextOf, isRecord, textOf, toBoolean } from '../fields'
import { groupKinds } from '../groupKinds'
import type { GroupMember, GroupProfile, GroupSummary } from '../records'
import { normalizeGroupMember, normalizeGroupSummary } from '../profileRecords'
import type { ChatSdkInstance } from '../sdk'
import { answerOf, chunks, codeOf, errorMessageOf, fail, type ImHost, labelled, method, requireInstance, uniqueIds } from './host'
import type { ProfileOps } from './profiles'
import type { GroupApplication, GroupInfo, GroupMemberPage, GroupProfileChanges, JoinGroupResult } from './types'

export const GROUP_MEMBER_SEARCH_CACHE_MS = 30_000
export const GROUP_MEMBER_BATCH = 50

type AnyRecord = Record<string, unknown>

function textMap(value: unknown): Record<string, string> {
  const out: Record<string, string> = {}
  if (isRecord(value)) for (const [k, v] of Object.entries(value)) out[k] = typeof v === 'string' ? v : textOf(v)
  return out
}

function membersOf(data: unknown): unknown[] {
  const d = asRecord(data)
  for (const key of ['memberList', 'userList']) if (Array.isArray(d[key])) return d[key] as unknown[]
  return []
}

export class GroupOps {
  /** Whole member lists for member search, per group, shared by concurrent searches. */
  readonly groupMemberSearchCache = new Map<string, { loadedAt: number; members: Promise<GroupMember[]> }>()

  constructor(
    private readonly host: ImHost,
    private readonly profiles: ProfileOps,
  ) {}

  private async tim(): Promise<ChatSdkInstance | null> {
    try {
      return (await this.host.ensureInitialized()) ? this.host.tim() : null
    } catch {
      return null
    }
  }

  dropMemberCache(groupID: string): void {
    this.groupMemberSearchCache.delete(textOf(groupID))
  }

  async getGroupList(): Promise<GroupSummary[]> {
    const get = method(await this.tim(), 'getGroupList')
    if (!get) return []
    try {
      const data = answerOf(await get())
      const list = Array.isArray(data) ? data : Array.isArray(asRecord(data).groupList) ? (asRecord(data).groupList as unknown[]) : []
      const groups = list.map(normalizeGroupSummary).filter((g): g is GroupSummary => g !== null)
      for (const g of groups) groupKinds.remember(g.groupID, g.groupType)
      return groups
    } catch (error) {
      console.warn('[imService] getGroupList failed', error)
      return []
    }
  }

  private async attributes(tim: ChatSdkInstance, groupID: string): Promise<Record<string, string>> {
    const get = method(tim, 'getGroupAttributes')
    if (!get) return {}
    try {
      const data = asRecord(answerOf(await get({ groupID, keyList: [] })))
      for (const key of ['groupAttributes', 'attributes', 'groupAttribute', 'groupAttrs']) if (isRecord(data[key])) return textMap(data[key])
      return textMap(data)
    } catch {
      return {}
    }
  }

  private profileFrom(g: AnyRecord, groupID: string, self: { role: string; muteTime: number; nameCard: string }, attrs: Record<string, string>): GroupProfile {
    const customInfo = textMap(g.customInfo)
    if (Array.isArray(g.groupCustomField)) {
      for (const entry of g.groupCustomField.filter(isRecord)) {
        const key = firstText(entry, ['key', 'name'])
        if (key) customInfo[key] = typeof entry.value === 'string' ? entry.value : textOf(entry.value)
      }
    }
    return {
      groupID,
      name: firstText(g, ['name', 'groupName']) || groupID,
      avatar: firstText(g, ['avatar', 'faceUrl', 'faceURL', 'groupAvatar', 'groupFaceUrl', 'avatarUrl']),
      groupType: firstText(g, ['type', 'groupType']),
      memberCount: firstCount(g, ['memberCount', 'memberNum', 'groupMemberCount']),
      role: self.role,
      joinOption: firstText(g, ['joinOption', 'groupAddOpt', 'addOpt']),
      inviteOption: firstText(g, ['inviteOption', 'approveOpt']),
      notice: firstText(g, ['notification', 'notice']),
      introduction: firstText(g, ['introduction']),
      muteAllMembers: toBoolean(g.muteAllMembers ?? g.muteAll ?? g.isAllMuted),
      selfMuteTime: self.muteTime,
      selfNameCard: self.nameCard,
      customInfo,
      groupAttributes: attrs,
    }
  }

  async getGroupProfile(groupID: string): Promise<GroupProfile | null> {
    const id = textOf(groupID)
    if (!id) return null
    const tim = await this.tim()
    const get = method(tim, 'getGroupProfile')
    if (!tim || !get) return null
    try {
      const answer = await get({ groupID: id })
      const data = asRecord(answerOf(answer))
      const inner = isRecord(data.group) ? data.group : data
      const g: AnyRecord = { ...data, ...inner }
      const attrs = await this.attributes(tim, id)
      const selfRecord = [g.selfInfo, g.selfProfile, g.memberInfo].find(isRecord) ?? {}
      const me = this.host.loginUserId() ? await this.getGroupMemberProfile(id, this.host.loginUserId()).catch(() => null) : null
      const self = {
        role: textOf(me?.role) || firstText(g, ['role', 'memberRole']) || firstText(selfRecord, ['role']),
        muteTime: me?.muteTime || firstCount(g, ['selfMuteTime']) || firstCount(selfRecord, ['muteTime', 'muteUntil']),
        nameCard: textOf(me?.nameCard) || firstText(selfRecord, ['nameCard']),
      }
      const profile = this.profileFrom(g, id, self, attrs)
      if (!profile.groupType) {
        const listed = (await this.getGroupList()).find((s) => s.groupID === id)
        profile.groupType = listed?.groupType ?? ''
      }
      groupKinds.remember(id, profile.groupType)
      return profile
    } catch (error) {
      console.warn('[imService] getGroupProfile failed', id, error)
      return null
    }
  }

  async searchGroupByID(groupID: string): Promise<GroupProfile | null> {
    const id = textOf(groupID)
    const tim = id ? await this.tim() : null
    const search = method(tim, 'searchGroupByID')
    if (!tim || !search) return null
    try {
      const data = asRecord(answerOf(await search(id)))
      const nested = [data.group, data.groupInfo, data.groupProfile, data.profile].find(isRecord)
      const g = nested ?? data
      if (!Object.keys(g).length) return null
      const self = {
        role: firstText(g, ['role']),
        muteTime: firstCount(g, ['muteTime', 'shutupTime', 'muteUntil']),
        nameCard: firstText(g, ['nameCard', 'cardName']),
      }
      return this.profileFrom(g, firstText(g, ['groupID', 'groupId']) || id, self, await this.attributes(tim, id))
    } catch {
      return null
    }
  }

  /** The loaded SDK has no `getGroupsInfo`; callers rely on their other sources then. */
  async getGroupsInfo(groupIDs: string[]): Promise<GroupInfo[]> {
    const ids = uniqueIds(groupIDs)
    const get = ids.length ? method(await this.tim(), 'getGroupsInfo') : null
    if (!get) return []
    try {
      const data = answerOf(await get({ groupIDList: ids }))
      const list = Array.isArray(data) ? data : Array.isArray(asRecord(data).groupList) ? (asRecord(data).groupList as unknown[]) : []
      const out: GroupInfo[] = []
      for (const raw of list) {
        const r = asRecord(raw)
        const g = [r.groupInfo, r.groupProfile, r.profile, r.group].find(isRecord) ?? r
        const groupID = firstTextOf([g, r], ['groupID', 'groupId'])
        if (!groupID) continue
        out.push({
          groupID,
          name: firstText(g, ['name', 'groupName']),
          avatar: firstText(g, ['avatar', 'faceUrl']),
          memberCount: firstCount(g, ['memberCount', 'memberNum', 'groupMemberCount']),
          joinOption: firstText(g, ['joinOption', 'groupAddOpt', 'addOpt']),
        })
      }
      return out
    } catch {
      return []
    }
  }

  async getGroupOnlineMemberCount(groupID: string): Promise<number | null> {
    const id = textOf(groupID)
    const get = id ? method(await this.tim(), 'getGroupOnlineMemberCount') : null
    if (!get) return null
    try {
      const data = answerOf(await get(id))
      if (typeof data === 'number') return data > 0 ? Math.floor(data) : 0
      const r = asRecord(data)
      for (const key of ['memberCount', 'onlineMemberCount', 'onlineCount', 'count', 'data']) {
        const n = Number(r[key])
        if (Number.isFinite(n) && n > 0) return Math.floor(n)
      }
      return 0
    } catch {
      return null
    }
  }

  async getGroupMemberList(groupID: string, count = 100, offset: number | string = 0): Promise<GroupMemberPage> {
    const empty: GroupMemberPage = { list: [], nextSeq: '0', finished: true }
    const id = textOf(groupID)
    const get = id ? method(await this.tim(), 'getGroupMemberList') : null
    if (!get) return empty
    const size = typeof count === 'number' && Number.isFinite(count) ? Math.min(100, Math.max(1, Math.floor(count))) : 100
    const textOffset = typeof offset === 'string' && offset.trim() !== '' && !/^\d+$/.test(offset.trim())
    const start = textOffset ? (offset as string).trim() : Math.max(0, Math.floor(Number(offset) || 0))
    try {
      const data = answerOf(await get({ groupID: id, count: size, offset: start }))
      const record = asRecord(data)
      const members = membersOf(record).map(normalizeGroupMember).filter((m): m is GroupMember => m !== null)
      const next = record.offset ?? record.nextOffset
      if (typeof next === 'number' || (typeof next === 'string' && /^\d+$/.test(next.trim()))) {
        const n = Math.max(0, Math.floor(Number(next)))
        return { list: members, nextSeq: String(n), finished: n === 0 }
      }
      if (typeof next === 'string' && next.trim()) return { list: members, nextSeq: next.trim(), finished: next.trim() === '0' }
      const received = membersOf(record).length
      const full = received >= size
      const nextSeq = full && typeof start === 'number' ? String(start + received) : '0'
      return { list: members, nextSeq, finished: received < size }
    } catch (error) {
      console.warn('[imService] getGroupMemberList failed', id, error)
      return empty
    }
  }

  async getGroupMemberProfile(groupID: string, userID: string): Promise<GroupMember | null> {
    const id = textOf(groupID)
    const user = textOf(userID)
    const get = id && user ? method(await this.tim(), 'getGroupMemberProfile') : null
    if (!get) return null
    try {
      const data = answerOf(await get({ groupID: id, userIDList: [user] }))
      const list = Array.isArray(data) ? data : membersOf(data)
      const first = list.find(isRecord)
      if (!first) return null
      return normalizeGroupMember({ userID: user, ...first, ...(textOf(first.userID) ? {} : { userID: user }) })
    } catch {
      return null
    }
  }

  async getGroupMemberProfiles(groupID: string, userIDs: string[]): Promise<GroupMember[]> {
    const id = textOf(groupID)
    const ids = uniqueIds(userIDs)
    const get = id && ids.length ? method(await this.tim(), 'getGroupMemberProfile') : null
    if (!get) return []
    const out: GroupMember[] = []
    const ask = async (batch: string[]) => {
      const data = answerOf(await get({ groupID: id, userIDList: batch }))
      for (const raw of Array.isArray(data) ? data : membersOf(data)) {
        const m = normalizeGroupMember(raw)
        if (m) out.push(m)
      }
    }
    for (const batch of chunks(ids, GROUP_MEMBER_BATCH)) {
      try {
        await ask(batch)
      } catch {
        for (const single of batch) {
          try {
            await ask([single])
          } catch (error) {
            console.warn('[imService] getGroupMemberProfile failed', id, single, error)
          }
        }
      }
    }
    return out
  }

  async getGroupApplications(): Promise<GroupApplication[]> {
    if (!this.host.isInitialized() || !this.host.isLoggedIn()) return []
    const get = method(this.host.tim(), 'getGroupApplicationList')
    if (!get) return []
    try {
      const data = answerOf(await get())
      const list = Array.isArray(data) ? data : Array.isArray(asRecord(data).applicationList) ? (asRecord(data).applicationList as unknown[]) : []
      const apps: GroupApplication[] = []
      for (const raw of list) {
        const r = asRecord(raw)
        const groupID = firstText(r, ['groupID', 'groupId'])
        const applicant = firstText(r, ['applicant'])
        if (!groupID || !applicant) continue
        const time = Math.floor(Number(r.addTime ?? r.messageKey))
        apps.push({
          groupID,
          groupName: firstText(r, ['groupName']),
          applicant,
          applicantNick: firstText(r, ['applicantNick']),
          applicantAvatar: '',
          requestMsg: firstText(r, ['note', 'authentication']),
          applicationType: Math.trunc(Number(r.applicationType) || 0),
          addTime: Number.isFinite(time) && time > 0 ? time : 0,
          rawApplication: raw,
        })
      }
      let profiles: Awaited<ReturnType<ProfileOps['getUserProfiles']>> = []
      try {
        profiles = await this.profiles.getUserProfiles(apps.map((a) => a.applicant))
      } catch {
        profiles = []
      }
      const byId = new Map(profiles.map((p) => [p.userID, p]))
      for (const a of apps) {
        const p = byId.get(a.applicant)
        if (!a.applicantNick) a.applicantNick = p?.nick ?? ''
        a.applicantAvatar = p?.avatar ?? ''
      }
      return apps.sort((a, b) => b.addTime - a.addTime)
    } catch (error) {
      console.warn('[imService] getGroupApplications failed', error)
      return []
    }
  }

  private async mutate(label: string, sdkName: string, missing: string, args: unknown): Promise<unknown> {
    try {
      const tim = await requireInstance(this.host)
      const call = method(tim, sdkName)
      if (!call) fail(missing)
      return await call(args)
    } catch (error) {
      throw labelled(error, label)
    }
  }

  async muteGroupMember(groupID: string, userID: string, seconds: number): Promise<void> {
    this.dropMemberCache(groupID)
    const id = textOf(groupID)
    const user = textOf(userID)
    if (!id || !user) fail('禁言参数无效')
    const muteTime = Math.max(0, Math.floor(Number(seconds) || 0))
    await this.mutate('禁言失败', 'setGroupMemberMuteTime', '当前IM SDK不支持群成员禁言', { groupID: id, userID: user, muteTime })
  }

  async setGroupMemberRole(groupID: string, userID: string, role: 'Admin' | 'Member'): Promise<void> {
    this.dropMemberCache(groupID)
    const id = textOf(groupID)
    const user = textOf(userID)
    if (!id || !user || (role !== 'Admin' && role !== 'Member')) fail('管理员参数无效')
    await this.mutate(role === 'Admin' ? '添加管理员失败' : '取消管理员失败', 'setGroupMemberRole', '当前IM SDK不支持设置管理员', {
      groupID: id,
      userID: user,
      role,
    })
  }

  async setGroupMemberNameCard(groupID: string, userID: string, nameCard: string): Promise<void> {
    this.dropMemberCache(groupID)
    const id = textOf(groupID)
    const user = textOf(userID)
    if (!id || !user || typeof nameCard !== 'string') fail('群昵称参数无效')
    await this.mutate('群昵称保存失败', 'setGroupMemberNameCard', '当前IM SDK不支持设置群昵称', { groupID: id, userID: user, nameCard })
  }

  async changeGroupOwner(groupID: string, newOwnerID: string): Promise<void> {
    this.dropMemberCache(groupID)
    const id = textOf(groupID)
    const owner = textOf(newOwnerID)
    if (!id || !owner) fail('转让群主参数无效')
    await this.mutate('转让群主失败', 'changeGroupOwner', '当前IM SDK不支持转让群主', { groupID: id, newOwnerID: owner })
  }

  async addGroupMembers(groupID: string, userIDs: string[]): Promise<void> {
    this.dropMemberCache(groupID)
    const id = textOf(groupID)
    const ids = uniqueIds(userIDs)
    if (!id || !ids.length) fail('邀请成员参数无效')
    await this.mutate('邀请成员失败', 'addGroupMember', '当前IM SDK不支持邀请成员', { groupID: id, userIDList: ids })
  }

  async deleteGroupMembers(groupID: string, userIDs: string[]): Promise<void> {
    this.dropMemberCache(groupID)
    const id = textOf(groupID)
    const ids = uniqueIds(userIDs)
    if (!id || !ids.length) fail('移除成员参数无效')
    await this.mutate('移除成员失败', 'deleteGroupMember', '当前IM SDK不支持移除群成员', { groupID: id, userIDList: ids })
  }

  async joinGroup(groupID: string, applyMessage = ''): Promise<JoinGroupResult> {
    const id = textOf(groupID)
    if (!id) fail('群ID不能为空')
    const args: AnyRecord = { groupID: id }
    const note = textOf(applyMessage)
    if (note) args.applyMessage = note
    let answer: unknown
    try {
      const tim = await requireInstance(this.host)
      const join = method(tim, 'joinGroup')
      if (!join) fail('当前IM SDK不支持加入群聊')
      answer = await join(args)
    } catch (error) {
      if (codeOf(error) === 10013) return 'already'
      throw labelled(error, '加入群聊失败')
    }
    const status = textOf(asRecord(answerOf(answer)).status)
    if (status === this.host.sdkType('JOIN_STATUS_WAIT_APPROVAL', 'WaitAdminApproval')) return 'pending'
    if (status === this.host.sdkType('JOIN_STATUS_ALREADY_IN_GROUP', 'AlreadyInGroup')) return 'already'
    return 'joined'
  }

  async quitGroup(groupID: string): Promise<void> {
    const id = textOf(groupID)
    if (!id) fail('群ID不能为空')
    this.dropMemberCache(id)
    await this.mutate('退出群聊失败', 'quitGroup', '当前IM SDK不支持退出群聊', id)
  }

  async dismissGroup(groupID: string): Promise<void> {
    const id = textOf(groupID)
    if (!id) fail('群ID不能为空')
    await this.mutate('解散群聊失败', 'dismissGroup', '当前IM SDK不支持解散群聊', id)
  }

  async handleGroupApplication(application: GroupApplication, action: 'agree' | 'reject', message = ''): Promise<void> {
    const label = action === 'agree' ? '同意入群申请失败' : '拒绝入群申请失败'
    try {
      const tim = this.host.tim()
      if (!this.host.isInitialized() || !tim) fail('IM未初始化')
      const handle = method(tim, 'handleGroupApplication')
      if (!handle) fail('当前IM SDK不支持处理入群申请')
      const args: AnyRecord = { handleAction: action === 'agree' ? 'Agree' : 'Reject', application: application?.rawApplication }
      const note = textOf(message)
      if (note) args.handleMessage = note
      await handle(args)
    } catch (error) {
      throw labelled(error, label)
    } finally {
      this.host.notifyGroupApplications()
    }
  }

  async updateGroupProfile(changes: GroupProfileChanges): Promise<void> {
    const id = textOf(changes?.groupID)
    if (!id) fail('群ID缺失')
    const args: AnyRecord = {}
    if (changes.name !== undefined) args.name = changes.name
    if (changes.avatar !== undefined) args.avatar = changes.avatar
    if (changes.muteAllMembers !== undefined) args.muteAllMembers = changes.muteAllMembers === true
    for (const key of ['joinOption', 'inviteOption', 'notification', 'introduction'] as const) {
      if (changes[key] !== undefined) args[key] = String(changes[key] ?? '').trim()
    }
    if (changes.customInfo !== undefined) {
      args.groupCustomField = Object.entries(changes.customInfo ?? {})
        .map(([key, value]) => ({ key: key.trim(), value: String(value ?? '').trim() }))
        .filter((e) => e.key !== '')
    }
    if (!Object.keys(args).length) return
    let tim: ChatSdkInstance
    try {
      tim = await requireInstance(this.host)
    } catch (error) {
      throw labelled(error, 'IM同步失败')
    }
    const update = method(tim, 'updateGroupProfile')
    if (!update) fail('当前IM SDK不支持更新群资料')
    try {
      await update({ groupID: id, ...args })
    } catch (error) {
      fail(errorMessageOf(error) || 'IM同步失败')
    }
  }

  /** The whole member list of a group, up to 60 pages of 100, cached for member search. */
  loadGroupMembersForSearch(groupID: string, now: number = Date.now()): Promise<GroupMember[]> {
    const id = textOf(groupID)
    const cached = this.groupMemberSearchCache.get(id)
    if (cached && now - cached.loadedAt < GROUP_MEMBER_SEARCH_CACHE_MS) return cached.members
    const members = this.loadAllMembers(id, 60)
    const entry = { loadedAt: now, members }
    this.groupMemberSearchCache.set(id, entry)
    members.catch(() => {
      if (this.groupMemberSearchCache.get(id) === entry) this.groupMemberSearchCache.delete(id)
    })
    return members
  }

  /** Up to `maxPages` pages of 100 members; a read that fails outright rejects. */
  async loadAllMembers(groupID: string, maxPages: number): Promise<GroupMember[]> {
    const tim = await this.tim()
    if (!tim) throw new Error('IM未初始化')
    const get = method(tim, 'getGroupMemberList')
    if (!get) throw new Error('加载群成员失败')
    const all: GroupMember[] = []
    let offset: number | string = 0
    for (let page = 0; page < maxPages; page += 1) {
      const data = asRecord(answerOf(await get({ groupID, count: 100, offset })))
      const raw = membersOf(data)
      for (const m of raw.map(normalizeGroupMember)) if (m) all.push(m)
      const next = data.offset ?? data.nextOffset
      if (raw.length < 100) break
      if (next !== undefined && next !== null && textOf(next) !== '') {
        if (textOf(next) === '0') break
        offset = typeof next === 'number' ? next : textOf(next)
      } else {
        offset = (typeof offset === 'number' ? offset : all.length) + raw.length
      }
    }
    return all
  }
}
