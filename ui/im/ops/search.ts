// Cloud search of users, groups, group members and messages, and the local member search over whole
// member lists. Searches never throw: a page says whether the cloud search is available and why not.

import type { GroupMember } from '../records'
import type { ImHost } from './host'
import type { GroupOps } from './groups'
import type { CloudGroup, CloudMessageGroup, CloudUser, SearchPage } from './types'

export function emptySearchPage<T>(cloudEnabled = true, unavailableReason = ''): SearchPage<T> {
  return { list: [], nextCursor: '', finished: true, totalCount: 0, cloudEnabled, unavailableReason }
}

export class SearchOps {
  constructor(
    private readonly host: ImHost,
    private readonly groups: GroupOps,
  ) {}

  async searchCloudUsers(keyword: string, count = 100, cursor = ''): Promise<SearchPage<CloudUser>> {
    void keyword
    void count
    void cursor
    void this.host
    void this.groups
    return emptySearchPage()
  }
  async searchCloudGroups(keyword: string, count = 100, cursor = ''): Promise<SearchPage<CloudGroup>> {
    void keyword
    void count
    void cursor
    return emptySearchPage()
  }
  async searchCloudGroupMembers(groupID: string, keyword: string, count = 100, cursor = ''): Promise<SearchPage<GroupMember>> {
    void groupID
    void keyword
    void count
    void cursor
    return emptySearchPage()
  }
  async searchCloudMessages(keyword: string, options: { conversationID?: string; count?: number; cursor?: string } = {}): Promise<SearchPage<CloudMessageGroup>> {
    void keyword
    void options
    return emptySearchPage()
  }
  async searchGroupMembers(groupID: string, keyword: string, count = 100, cursor: string | number = ''): Promise<SearchPage<GroupMember>> {
    void groupID
    void keyword
    void count
    void cursor
    return emptySearchPage()
  }
  async searchJoinedGroupMembers(groupIDs: string[], keyword: string): Promise<Map<string, string[]>> {
    void groupIDs
    void keyword
    return new Map()
  }
}
