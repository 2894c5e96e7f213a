// Groups, user profiles, online status and group members as the interface sees them, read from the
// SDK's records and the server-format profile lists.

import { type AnyRecord, asRecord, firstCount, firstText, firstTextOf, isRecord, stringList, textOf, toBoolean } from './fields'
import type { GroupMember, GroupProfile, GroupSummary, ProfileChange, UserProfile, UserStatus } from './records'

function textMap(value: unknown): Record<string, string> {
  const out: Record<string, string> = {}
  if (isRecord(value)) for (const [k, v] of Object.entries(value)) out[k] = typeof v === 'string' ? v : textOf(v)
  return out
}

export function normalizeGroupProfile(raw: unknown, loginUserId = ''): GroupProfile | null {
  if (!isRecord(raw)) return null
  const g = isRecord(raw.group) ? { ...raw, ...raw.group } : raw
  const groupID = firstText(g, ['groupID', 'groupId'])
  if (!groupID) return null
  const self = asRecord(g.selfInfo)
  const customInfo = textMap(g.customInfo)
  if (Array.isArray(g.groupCustomField)) {
    for (const entry of g.groupCustomField.filter(isRecord)) {
      const key = firstText(entry, ['key', 'name'])
      if (key) customInfo[key] = typeof entry.value === 'string' ? entry.value : textOf(entry.value)
    }
  }
  void loginUserId
  return {
    groupID,
    name: firstText(g, ['name', 'groupName']) || groupID,
    avatar: firstText(g, ['avatar', 'faceUrl']),
    groupType: firstText(g, ['type', 'groupType']),
    memberCount: firstCount(g, ['memberCount', 'memberNum']),
    role: firstText(self, ['role']) || firstText(g, ['role', 'selfRole']),
    joinOption: firstText(g, ['joinOption']),
    inviteOption: firstText(g, ['inviteOption']),
    notice: firstText(g, ['notification', 'notice']),
    introduction: firstText(g, ['introduction']),
    muteAllMembers: toBoolean(g.muteAllMembers),
    selfMuteTime: firstCount(self, ['muteTime']),
    selfNameCard: firstText(self, ['nameCard']),
    customInfo,
    groupAttributes: textMap(g.groupAttributes),
  }
}

export function normalizeGroupSummary(raw: unknown): GroupSummary | null {
  if (!isRecord(raw)) return null
  const inner = isRecord(raw.groupProfile) ? raw.groupProfile : isRecord(raw.profile) ? raw.profile : {}
  const groupID = firstTextOf([raw, inner], ['groupID', 'groupId'])
  if (!groupID) return null
  return {
    groupID,
    name: firstTextOf([raw, inner], ['name', 'groupName']) || groupID,
    avatar: firstTextOf([raw, inner], ['avatar', 'faceUrl']),
    memberCount: firstCount(raw, ['memberCount', 'memberNum']) || firstCount(inner, ['memberCount', 'memberNum']),
    groupType: firstTextOf([raw, inner], ['type', 'groupType']),
  }
}

const LOCATION_KEYS = ['location', 'region', 'city', 'province']

export function normalizeProfileChange(raw: unknown): ProfileChange | null {
  if (!isRecord(raw)) return null
  const userID = firstText(raw, ['userID', 'userId'])
  if (!userID) return null
  return {
    userID,
    nick: firstText(raw, ['nick', 'nickName']),
    avatar: firstText(raw, ['avatar', 'avatarUrl', 'faceUrl']),
    signature: firstText(raw, ['selfSignature', 'signature']),
    gender: firstText(raw, ['gender']),
    location: firstText(raw, LOCATION_KEYS) || firstText(asRecord(raw.customInfo), LOCATION_KEYS),
  }
}

function profileTag(raw: AnyRecord, names: readonly string[]): string {
  if (!Array.isArray(raw.profileList)) return ''
  for (const name of names) {
    for (const entry of raw.profileList.filter(isRecord)) {
      if (textOf(entry.tag ?? entry.Tag).includes(name)) {
        const v = textOf(entry.value ?? entry.Value)
        if (v) return v
      }
    }
  }
  return ''
}

export function normalizeUserProfile(raw: unknown): UserProfile | null {
  if (!isRecord(raw)) return null
  const profile = isRecord(raw.profile) ? { ...raw.profile, ...raw } : raw
  const userID = firstText(profile, ['userID', 'userId', 'To_Account'])
  if (!userID) return null
  const custom = asRecord(profile.customInfo)
  return {
    userID,
    nick: firstText(profile, ['friendRemark', 'remark']) || firstText(profile, ['nick', 'nickName']) || profileTag(profile, ['Tag_Profile_IM_Nick']),
    avatar: firstText(profile, ['avatar', 'avatarUrl', 'faceUrl']) || profileTag(profile, ['Tag_Profile_IM_Image', 'Tag_Profile_IM_Avatar']),
    signature: firstText(profile, ['selfSignature', 'signature']) || profileTag(profile, ['Tag_Profile_IM_SelfSignature']),
    gender: firstText(profile, ['gender']) || profileTag(profile, ['Tag_Profile_IM_Gender']),
    location:
      firstText(profile, LOCATION_KEYS) || profileTag(profile, ['Tag_Profile_IM_Location']) || firstText(custom, LOCATION_KEYS),
  }
}

export function normalizeUserStatus(raw: unknown): UserStatus | null {
  if (!isRecord(raw)) return null
  const userID = firstText(raw, ['userID', 'userId'])
  if (!userID) return null
  const devices = raw.onlineDevices ?? raw.user_status_online_devices ?? raw.onlineDeviceList
  return { userID, statusType: Math.trunc(Number(raw.statusType) || 0), onlineDevices: stringList(devices) }
}

export function normalizeGroupMember(raw: unknown): GroupMember | null {
  if (!isRecord(raw)) return null
  const userID = firstText(raw, ['userID', 'userId'])
  if (!userID) return null
  return {
    userID,
    nick: firstText(raw, ['nick', 'nickName', 'nickname']),
    nameCard: firstText(raw, ['nameCard', 'cardName']),
    avatar: firstText(raw, ['avatar', 'faceUrl', 'faceURL', 'avatarUrl']),
    role: firstText(raw, ['role', 'memberRole']),
    muteTime: firstCount(raw, ['muteTime', 'shutupTime', 'muteUntil']),
  }
}
