import { describe, expect, it } from 'vitest'
import { attributesGroupId, batchOf, blacklistIdsOf, listOf, readReceiptsOf, readTotalUnreadCount } from './sdkEvents'
import type { ChatSdkInstance } from './sdk'

describe('event payload readers', () => {
  it.each([
    ['a plain list', { data: [1, 2] }, [1, 2]],
    ['a data list', { data: { dataList: [1] } }, [1]],
    ['a message list', { data: { messageList: [2] } }, [2]],
    ['one message record', { data: { ID: 'm1' } }, [{ ID: 'm1' }]],
    ['no data', {}, []],
    ['a scalar', { data: 'x' }, []],
  ])('reads the message batch of %s', (_name, event, expected) => {
    expect(batchOf(event)).toEqual(expected)
  })

  it.each([
    ['a plain list', { data: [1] }, [1]],
    ['a conversation list', { data: { conversationList: [2] } }, [2]],
    ['a status list', { data: { userStatusList: [3] } }, [3]],
    ['a record without a known key', { data: { other: [4] } }, []],
    ['nothing', null, []],
  ])('reads the entries of %s', (_name, event, expected) => {
    expect(listOf(event)).toEqual(expected)
  })

  it.each([
    ['top-level id', { data: { groupID: 'g1' } }, 'g1'],
    ['lower-case id', { data: { groupId: 'g2' } }, 'g2'],
    ['nested group', { data: { group: { groupID: 'g3' } } }, 'g3'],
    ['nested group info', { data: { groupInfo: { groupId: 'g4' } } }, 'g4'],
    ['no id', { data: {} }, ''],
  ])('finds the group of an attribute change by its %s', (_name, event, expected) => {
    expect(attributesGroupId(event)).toBe(expected)
  })

  it.each([
    ['plain ids, trimmed and once each', { data: [' a ', 'b', 'a', ''] }, ['a', 'b']],
    ['records under list', { data: { list: [{ userID: 'a' }, { userId: 'b' }, { to: 'c' }, {}] } }, ['a', 'b', 'c']],
    ['ids under userIDList', { data: { userIDList: ['x'] } }, ['x']],
    ['an empty event', {}, []],
  ])('reads the blacklist from %s', (_name, event, expected) => {
    expect(blacklistIdsOf(event)).toEqual(expected)
  })

  it('keeps read receipts with both ids and makes their counts whole and never negative', () => {
    expect(
      readReceiptsOf({
        data: [
          { groupID: 'g', messageID: 'm1', readCount: 2.7, unreadCount: -3 },
          { groupID: 'g', ID: 'm2', readCount: 'x' },
          { groupID: '', messageID: 'm3' },
          { groupID: 'g' },
        ],
      }),
    ).toEqual([
      { groupID: 'g', messageID: 'm1', readCount: 2, unreadCount: 0 },
      { groupID: 'g', messageID: 'm2', readCount: 0, unreadCount: 0 },
    ])
  })
})

describe('total unread count', () => {
  const answering = (answer: unknown) => ({ getTotalUnreadMessageCount: async () => answer }) as unknown as ChatSdkInstance

  it.each([
    ['a bare number', 7, 7],
    ['a number in data', { code: 0, data: 4 }, 4],
    ['a numeric text in data', { data: '5' }, 5],
    ['a named count in data', { data: { totalUnreadCount: 3 } }, 3],
    ['a named count at the top', { unreadCount: 2.9 }, 2],
    ['a negative count', -1, 0],
    ['blank text', { data: '  ' }, 0],
    ['nothing useful', { data: {} }, 0],
  ])('reads %s', async (_name, answer, expected) => {
    expect(await readTotalUnreadCount(answering(answer))).toBe(expected)
  })

  it('answers 0 without an instance, without the method, and when the SDK throws', async () => {
    const throwing = {
      getTotalUnreadMessageCount: async () => {
        throw new Error('offline')
      },
    } as unknown as ChatSdkInstance
    expect(await readTotalUnreadCount(null)).toBe(0)
    expect(await readTotalUnreadCount({} as ChatSdkInstance)).toBe(0)
    expect(await readTotalUnreadCount(throwing)).toBe(0)
  })
})
