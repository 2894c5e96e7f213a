import { describe, expect, it } from 'vitest'
import { normalizeGroupMember, normalizeGroupProfile, normalizeGroupSummary, normalizeProfileChange, normalizeUserProfile, normalizeUserStatus } from './profileRecords'

describe('groups and profiles', () => {
  it('merges custom info and fills the name from the id', () => {
    const g = normalizeGroupProfile({
      groupID: 'g1', type: 'Community', memberCount: 3, muteAllMembers: true, selfInfo: { role: 'Admin', muteTime: 60, nameCard: '队长' },
      customInfo: { a: '1' }, groupCustomField: [{ key: 'a', value: '2' }, { name: 'b', value: '3' }],
    })
    expect(g).toMatchObject({ groupID: 'g1', name: 'g1', groupType: 'Community', role: 'Admin', selfMuteTime: 60, selfNameCard: '队长', muteAllMembers: true, customInfo: { a: '2', b: '3' } })
  })

  it('reads user profiles from tags', () => {
    const p = normalizeUserProfile({ userID: 'u', profileList: [{ tag: 'Tag_Profile_IM_Nick', value: '小明' }, { tag: 'Tag_Profile_IM_Image', value: 'https://a' }], customInfo: { city: '杭州' } })
    expect(p).toEqual({ userID: 'u', nick: '小明', avatar: 'https://a', signature: '', gender: '', location: '杭州' })
  })
})

describe('summaries, changes, status and members', () => {
  it.each([
    ['a flat summary', { groupID: 'g1', name: '车队', memberNum: 4, type: 'Public' }, { groupID: 'g1', name: '车队', avatar: '', memberCount: 4, groupType: 'Public' }],
    ['a summary inside its profile', { groupProfile: { groupId: 'g2', faceUrl: 'https://f', memberCount: 2 } }, { groupID: 'g2', name: 'g2', avatar: 'https://f', memberCount: 2, groupType: '' }],
    ['a summary without id', { name: '无名' }, null],
  ])('reads %s', (_name, raw, expected) => {
    expect(normalizeGroupSummary(raw)).toEqual(expected)
  })

  it.each([
    ['a location in custom info', { userID: 'u', nickName: '阿九', customInfo: { province: '浙江' } }, { userID: 'u', nick: '阿九', avatar: '', signature: '', gender: '', location: '浙江' }],
    ['a plain location before custom info', { userId: 'u', region: '上海', customInfo: { city: '杭州' }, selfSignature: '你好' }, { userID: 'u', nick: '', avatar: '', signature: '你好', gender: '', location: '上海' }],
    ['a change without user', { nick: 'x' }, null],
    ['no record', 'u', null],
  ])('reads the profile change with %s', (_name, raw, expected) => {
    expect(normalizeProfileChange(raw)).toEqual(expected)
  })

  it.each([
    ['a status with devices', { userID: 'u', statusType: '1', onlineDevices: ['pc', 'mobile'] }, { userID: 'u', statusType: 1, onlineDevices: ['pc', 'mobile'] }],
    ['a status in server field names', { userId: 'u', statusType: 2.7, user_status_online_devices: ['pc'] }, { userID: 'u', statusType: 2, onlineDevices: ['pc'] }],
    ['an unreadable status type', { userID: 'u', statusType: 'x' }, { userID: 'u', statusType: 0, onlineDevices: [] }],
    ['a status without user', { statusType: 1 }, null],
  ])('reads %s', (_name, raw, expected) => {
    expect(normalizeUserStatus(raw)).toEqual(expected)
  })

  it.each([
    ['a member', { userID: 'u', nick: '阿九', nameCard: '队长', avatar: 'https://a', role: 'Admin', muteUntil: 30 }, { userID: 'u', nick: '阿九', nameCard: '队长', avatar: 'https://a', role: 'Admin', muteTime: 30 }],
    ['a member in other field names', { userId: 'u', nickname: 'n', cardName: 'c', faceURL: 'https://f', memberRole: 'Member', shutupTime: 5 }, { userID: 'u', nick: 'n', nameCard: 'c', avatar: 'https://f', role: 'Member', muteTime: 5 }],
    ['a member without user', { nick: 'x' }, null],
  ])('reads %s', (_name, raw, expected) => {
    expect(normalizeGroupMember(raw)).toEqual(expected)
  })
})
