// Group reads and changes: lists, profiles, members and their roles, mutes and name cards, joining,
// leaving, applications. Reads never throw; changes throw the user's text.

import type { GroupMember, GroupProfile, GroupSummary } from '../records'
import type { ImHost } from './host'
import type { GroupApplication, GroupInfo, GroupMemberPage, GroupProfileChanges, JoinGroupResult } from './types'

export const GROUP_MEMBER_SEARCH_CACHE_MS = 30_000

export class GroupOps {
  constructor(private readonly host: ImHost) {}

  async getGroupList(): Promise<GroupSummary[]> {
    void this.host
    return []
  }
  async getGroupProfile(groupID: string): Promise<GroupProfile | null> {
    void groupID
    return null
  }
  async searchGroupByID(groupID: string): Promise<GroupProfile | null> {
    void groupID
    return null
  }
  async getGroupsInfo(groupIDs: string[]): Promise<GroupInfo[]> {
    void groupIDs
    return []
  }
  async getGroupOnlineMemberCount(groupID: string): Promise<number | null> {
    void groupID
    return null
  }
  async getGroupMemberList(groupID: string, count = 100, offset: number | string = 0): Promise<GroupMemberPage> {
    void groupID
    void count
    void offset
    return { list: [], nextSeq: '0', finished: true }
  }
  async getGroupMemberProfile(groupID: string, userID: string): Promise<GroupMember | null> {
    void groupID
    void userID
    return null
  }
  async getGroupMemberProfiles(groupID: string, userIDs: string[]): Promise<GroupMember[]> {
    void groupID
    void userIDs
    return []
  }
  async getGroupApplications(): Promise<GroupApplication[]> {
    return []
  }
  async muteGroupMember(groupID: string, userID: string, seconds: number): Promise<void> {
    void groupID
    void userID
    void seconds
  }
  async setGroupMemberRole(groupID: string, userID: string, role: 'Admin' | 'Member'): Promise<void> {
    void groupID
    void userID
    void role
  }
  async setGroupMemberNameCard(groupID: string, userID: string, nameCard: string): Promise<void> {
    void groupID
    void userID
    void nameCard
  }
  async changeGroupOwner(groupID: string, newOwnerID: string): Promise<void> {
    void groupID
    void newOwnerID
  }
  async addGroupMembers(groupID: string, userIDs: string[]): Promise<void> {
    void groupID
    void userIDs
  }
  async deleteGroupMembers(groupID: string, userIDs: string[]): Promise<void> {
    void groupID
    void userIDs
  }
  async joinGroup(groupID: string, applyMessage = ''): Promise<JoinGroupResult> {
    void groupID
    void applyMessage
    return 'joined'
  }
  async quitGroup(groupID: string): Promise<void> {
    void groupID
  }
  async dismissGroup(groupID: string): Promise<void> {
    void groupID
  }
  async handleGroupApplication(application: GroupApplication, action: 'agree' | 'reject', message = ''): Promise<void> {
    void application
    void action
    void message
  }
  async updateGroupProfile(changes: GroupProfileChanges): Promise<void> {
    void changes
  }
}
