// Cloud search of users, groups, group members and messages, and the local member search over whole
// member lists. Searches never throw: a page says whether the cloud search is available and why not.

import { asRecord, firstCount, firstText, textOf } from '../fields'
import type { GroupMember } from '../records'
import { HISTORY_LIST_OPTIONS, normalizeChatMessages } from '../messageRecord'
import { normalizeGroupMember } from '../profileRecords'
import type { ChatSdkInstance } from '../sdk'
import type { GroupOps } from './groups'
import { answerOf, clampCount, codeOf, errorMessageOf, type ImHost, method } from './host'
import type { CloudGroup, CloudMessageGroup, CloudUser, SearchPage } from './types'

export const GROUP_MEMBER_NAME_CACHE_MS = 300_000
const JOINED_SEARCH_PAGES = 10
const JOINED_SEARCH_NAMES = 4

type AnyRecord = Record<string, unknown>

export function emptySearchPage<T>(cloudEnabled = true, unavailableReason = ''): SearchPage<T> {
  return { list: [], nextCursor: '', finished: true, totalCount: 0, cloudEnabled, unavailableReason }
}

interface CloudSpec<T> {
  sdkName: string
  missing: string
  notOpened: string
  failed: string
  scope: AnyRecord
  listKeys: readonly string[]
  map: (entry: AnyRecord) => T | null
}

function listIn(record: AnyRecord, keys: readonly string[]): unknown[] {
  for (const key of keys) if (Array.isArray(record[key])) return record[key] as unknown[]
  return []
}

export class SearchOps {
  private readonly groupMemberNameCache = new Map<string, { at: number; names: { userID: string; name: string }[] }>()
  private cloudGroupMemberSearchUnavailable = false

  constructor(
    private readonly host: ImHost,
    private readonly groups: GroupOps,
  ) {}

  private async cloud<T>(keyword: string, count: number, cursor: string, spec: CloudSpec<T>): Promise<SearchPage<T>> {
    const word = textOf(keyword)
    if (!word) return emptySearchPage()
    let ok = false
    try {
      ok = await this.host.ensureInitialized()
    } catch {
      ok = false
    }
    if (!ok) return emptySearchPage(false, 'IM初始化失败')
    const tim = this.host.tim()
    if (!tim) return emptySearchPage(false, 'IM未初始化')
    const search = method(tim, spec.sdkName)
    if (!search) return emptySearchPage(false, spec.missing)
    const args: AnyRecord = { keywordList: [word], keywordListMatchType: 'or', count: clampCount(count, 1, 100, 100), ...spec.scope }
    if (textOf(cursor)) args.cursor = textOf(cursor)
    try {
      const data = asRecord(answerOf(await search(args)))
      const list = listIn(data, spec.listKeys)
        .map((e) => spec.map(asRecord(e)))
        .filter((e): e is T => e !== null)
      const nextCursor = firstText(data, ['cursor', 'nextCursor', 'next'])
      const total = Number(data.totalCount)
      return {
        list,
        nextCursor,
        finished: !nextCursor,
        totalCount: Number.isFinite(total) && total >= 0 && typeof data.totalCount === 'number' ? total : list.length,
        cloudEnabled: true,
        unavailableReason: '',
      }
    } catch (error) {
      const code = codeOf(error)
      if (code === 60020) return emptySearchPage(false, spec.notOpened)
      if (code === 2998) return emptySearchPage(false, '前端未集成云端搜索模块')
      if (code === 60018) return emptySearchPage(true, '搜索请求过于频繁，请稍后重试')
      console.warn(`[imService] ${spec.sdkName} failed`, error)
      return emptySearchPage(true, errorMessageOf(error) || spec.failed)
    }
  }

  searchCloudUsers(keyword: string, count = 100, cursor = ''): Promise<SearchPage<CloudUser>> {
    return this.cloud(keyword, count, cursor, {
      sdkName: 'searchCloudUsers',
      missing: '当前IM SDK不支持用户云端搜索',
      notOpened: '云端搜索未开通或用户搜索开关未开启',
      failed: '用户云端搜索失败',
      scope: {},
      listKeys: ['searchResultList', 'userList', 'list'],
      map: (e) => {
        const userID = firstText(e, ['userID', 'userId'])
        if (!userID) return null
        const birthday = Number(e.birthday)
        return {
          userID,
          nick: firstText(e, ['nick', 'nickName']),
          avatar: firstText(e, ['avatar', 'faceUrl']),
          gender: firstText(e, ['gender']),
          birthday: Number.isFinite(birthday) ? birthday : 0,
          selfSignature: firstText(e, ['selfSignature', 'signature']),
        }
      },
    })
  }

  searchCloudGroups(keyword: string, count = 100, cursor = ''): Promise<SearchPage<CloudGroup>> {
    return this.cloud(keyword, count, cursor, {
      sdkName: 'searchCloudGroups',
      missing: '当前IM SDK不支持群组云端搜索',
      notOpened: '云端搜索未开通或群组搜索开关未开启',
      failed: '群组云端搜索失败',
      scope: {},
      listKeys: ['searchResultList', 'groupList', 'list'],
      map: (e) => {
        const groupID = firstText(e, ['groupID', 'groupId'])
        if (!groupID) return null
        return {
          groupID,
          name: firstText(e, ['name', 'groupName']) || groupID,
          avatar: firstText(e, ['avatar', 'faceUrl']),
          type: firstText(e, ['type', 'groupType']),
          memberCount: firstCount(e, ['memberCount', 'memberNum']),
          introduction: firstText(e, ['introduction', 'description']),
          ownerID: firstText(e, ['ownerID', 'ownerId']),
        }
      },
    })
  }

  async searchCloudGroupMembers(groupID: string, keyword: string, count = 100, cursor = ''): Promise<SearchPage<GroupMember>> {
    const id = textOf(groupID)
    const page = await this.cloud<GroupMember[]>(keyword, count, cursor, {
      sdkName: 'searchCloudGroupMembers',
      missing: '当前IM SDK不支持群成员云端搜索',
      notOpened: '云端搜索未开通或群成员搜索开关未开启',
      failed: '群成员云端搜索失败',
      scope: { groupIDList: [id] },
      listKeys: ['searchResultList', 'list'],
      map: (e) => {
        if (firstText(e, ['groupID', 'groupId']) !== id) return null
        const members = Array.isArray(e.memberList) ? e.memberList : []
        return members.map(normalizeGroupMember).filter((m): m is GroupMember => m !== null)
      },
    })
    const list = page.list.flat()
    return { ...page, list, totalCount: typeof page.totalCount === 'number' && page.totalCount > list.length ? page.totalCount : list.length }
  }

  searchCloudMessages(keyword: string, options: { conversationID?: string; count?: number; cursor?: string } = {}): Promise<SearchPage<CloudMessageGroup>> {
    const conversationID = textOf(options.conversationID)
    const ctx = this.host.normalizeContext()
    return this.cloud(keyword, options.count ?? 20, options.cursor ?? '', {
      sdkName: 'searchCloudMessages',
      missing: '当前IM SDK不支持消息云端搜索',
      notOpened: '云端搜索未开通或消息搜索开关未开启',
      failed: '消息云端搜索失败',
      scope: conversationID ? { conversationID } : {},
      listKeys: ['searchResultList', 'list'],
      map: (e) => {
        const messageList = normalizeChatMessages(Array.isArray(e.messageList) ? e.messageList : [], ctx, HISTORY_LIST_OPTIONS)
        return {
          conversationID: firstText(e, ['conversationID']) || conversationID,
          messageCount: firstCount(e, ['messageCount']) || messageList.length,
          messageList,
        }
      },
    })
  }

  async searchGroupMembers(groupID: string, keyword: string, count = 100, cursor: string | number = ''): Promise<SearchPage<GroupMember>> {
    const id = textOf(groupID)
    const word = textOf(keyword).toLowerCase()
    if (!id || !word) return emptySearchPage()
    let members: GroupMember[]
    try {
      members = await this.groups.loadGroupMembersForSearch(id)
    } catch (error) {
      return emptySearchPage(false, errorMessageOf(error) || '加载群成员失败')
    }
    const matches = members.filter((m) => [m.nameCard, m.nick, m.userID].some((v) => v.toLowerCase().includes(word)))
    const start = Math.max(0, Math.floor(Number(cursor) || 0))
    const size = clampCount(count, 1, 100, 100)
    const end = start + size
    const list = matches.slice(start, end)
    const more = end < matches.length
    return { list, nextCursor: more ? String(end) : '', finished: !more, totalCount: matches.length, cloudEnabled: true, unavailableReason: '' }
  }

  async searchJoinedGroupMembers(groupIDs: string[], keyword: string): Promise<Map<string, string[]>> {
    const out = new Map<string, string[]>()
    const ids = [...new Set((Array.isArray(groupIDs) ? groupIDs : []).map(textOf).filter(Boolean))]
    const word = textOf(keyword)
    if (!ids.length || !word) return out
    let tim: ChatSdkInstance | null = null
    try {
      tim = (await this.host.ensureInitialized()) ? this.host.tim() : null
    } catch {
      tim = null
    }
    if (!tim) return out
    const cloud = method(tim, 'searchCloudGroupMembers')
    if (cloud && !this.cloudGroupMemberSearchUnavailable) {
      try {
        const data = asRecord(answerOf(await cloud({ keywordList: [word], keywordListMatchType: 'or', groupIDList: ids, count: 100 })))
        for (const entry of listIn(data, ['searchResultList', 'list'])) {
          const e = asRecord(entry)
          const gid = firstText(e, ['groupID', 'groupId'])
          if (!ids.includes(gid)) continue
          const names = (Array.isArray(e.memberList) ? e.memberList : [])
            .map((m) => firstText(m, ['nameCard']) || firstText(m, ['nick', 'nickName']) || firstText(m, ['userID']))
            .filter(Boolean)
            .slice(0, JOINED_SEARCH_NAMES)
          if (names.length) out.set(gid, names)
        }
        if (out.size) return out
      } catch (error) {
        this.cloudGroupMemberSearchUnavailable = true
        console.warn('[imService] cloud member search unavailable for this page', error)
      }
    }
    const lower = word.toLowerCase()
    for (const gid of ids) {
      const names = await this.memberNames(gid)
      const hits = names
        .filter((m) => m.name.toLowerCase().includes(lower) || m.userID.toLowerCase() === lower)
        .slice(0, JOINED_SEARCH_NAMES)
        .map((m) => m.name || m.userID)
      if (hits.length) out.set(gid, hits)
    }
    return out
  }

  private async memberNames(groupID: string): Promise<{ userID: string; name: string }[]> {
    const cached = this.groupMemberNameCache.get(groupID)
    if (cached && Date.now() - cached.at < GROUP_MEMBER_NAME_CACHE_MS) return cached.names
    try {
      const members = await this.groups.loadAllMembers(groupID, JOINED_SEARCH_PAGES)
      const names = members.map((m) => ({ userID: m.userID, name: m.nameCard || m.nick }))
      this.groupMemberNameCache.set(groupID, { at: Date.now(), names })
      return names
    } catch {
      return []
    }
  }
}


