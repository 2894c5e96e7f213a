import { afterEach, describe, expect, it } from 'vitest'
import { prepareImageMessageAsset, prepareVideoMessageAsset } from '../mediaSources'
import type { ChatMessage } from '../records'
import { ImService } from '../imService'
import { settle, useTestWorld } from './testWorld'

const t = useTestWorld()

afterEach(() => {
  document.body.innerHTML = ''
})

/** Replaces every SDK method the queries call with one that answers `answer`. */
async function serviceAnswering(answer: unknown): Promise<ImService> {
  const service = await t.signIn('alice')
  const tim = t.tim(service) as unknown as Record<string, unknown>
  for (const name of [
    'getConversationList', 'getMessageList', 'getGroupList', 'getGroupMemberList', 'getGroupMemberProfile', 'getGroupApplicationList',
    'getUserProfile', 'getFriendProfile', 'getUserStatus', 'searchCloudUsers', 'searchCloudGroups', 'searchCloudMessages', 'getMyProfile',
    'getGroupProfile', 'getMessageReadReceiptList', 'getConversationProfile',
  ]) {
    tim[name] = async () => answer
  }
  return service
}

describe('answers without lists or fields', () => {
  it.each([
    ['nothing', undefined],
    ['null data', { code: 0, data: null }],
    ['an empty record', { code: 0, data: {} }],
    ['lists of junk', { code: 0, data: { conversationList: [1, null, 'x'], messageList: [null], memberList: [{ nick: 'no id' }], groupList: [{}] } }],
  ])('give empty results for %s', async (_n, answer) => {
    const s = await serviceAnswering(answer)
    expect(await s.getConversationList()).toEqual({ list: [], nextCursor: '', finished: true })
    expect((await s.getMessageList('C2Cbob')).list).toEqual([])
    expect(await s.getGroupList()).toEqual([])
    expect((await s.getGroupMemberList('g1')).list).toEqual([])
    expect(await s.getGroupApplications()).toEqual([])
    expect(await s.getUserProfiles(['bob'])).toEqual([])
    expect((await s.getUserStatus(['bob'])).size).toBe(0)
    expect((await s.searchCloudUsers('a')).list).toEqual([])
    expect((await s.searchCloudMessages('a')).list).toEqual([])
    expect(await s.getMyProfile()).toBeNull()
    expect(await s.getConversationDraft('C2Cbob')).toBe('')
  })

  it('drops applications without applicant or group', async () => {
    const s = await serviceAnswering({ code: 0, data: { applicationList: [{ groupID: 'g' }, { applicant: 'x' }, { groupID: 'g', applicant: 'bob', note: '你好', addTime: 5 }] } })
    expect((await s.getGroupApplications()).map((a) => [a.applicant, a.requestMsg])).toEqual([['bob', '你好']])
  })
})

describe('media that cannot be read', () => {
  it('refuses an image that does not decode', async () => {
    const asset = prepareImageMessageAsset({ file: new File(['not an image'], 'x.png', { type: 'image/png' }) })
    const outcome = asset.then(() => '', (e: Error) => e.message)
    await settle(12_000)
    expect(await outcome).toBe('暂不支持该图片格式，请换一张再发')
  })

  it('refuses an empty image before reading it', async () => {
    await expect(prepareImageMessageAsset({ file: new File([], 'x.png') })).rejects.toThrow('图片文件异常，请重试')
  })

  it('gives up on a video whose metadata never comes and removes its element', async () => {
    const asset = prepareVideoMessageAsset({ file: new File(['x'], 'v.mp4', { type: 'video/mp4' }) })
    const outcome = asset.then(() => '', (e: Error) => e.message)
    await settle(12_000)
    expect(['wait loadedmetadata timeout', 'wait loadedmetadata failed']).toContain(await outcome)
    expect(document.querySelector('video')).toBeNull()
  })
})

describe('merged forwards', () => {
  it('keeps an entry that is an SDK message object as the record’s SDK message', async () => {
    const s = await t.signIn('alice')
    const sdkEntry = { ID: 'e1', type: 'TIMTextElem', payload: { text: '里面的话' }, from: 'bob', getElements: () => [] }
    const relay = { messageID: 'r1', conversationID: 'C2Cbob', kind: 'c2c', userID: 'bob', sdkMessage: { ID: 'r1', type: 'TIMRelayElem', payload: { messageList: [sdkEntry] } }, rawMessage: {} }
    const list = await s.downloadMergedChatMessages(relay as unknown as ChatMessage)
    expect(list).toHaveLength(1)
    expect(list[0]!.sdkMessage).toBe(sdkEntry)
    expect(list[0]!.conversationID).toBe('C2Cbob')
  })
})
