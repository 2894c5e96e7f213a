import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { effectScope } from 'vue'
import { imService, type GroupMember } from '@/im'
import { useMemberPicker } from './useMemberPicker'

const member = (userID: string, nick: string, role = 'Member'): GroupMember => ({ userID, nick, nameCard: '', avatar: 'https://x.test/a.png', role, muteTime: 0 }) as GroupMember
const CANDIDATES = [member('1', '小鹿'), member('2', '大熊'), member('3', '小满')]

let scope: ReturnType<typeof effectScope>

function start() {
  scope = effectScope()
  return scope.run(() =>
    useMemberPicker({ groupId: () => 'g1', candidates: () => CANDIDATES, accepts: (found) => found.role === 'Member', remarks: () => new Map([['2', '熊哥']]), emptyText: '暂无可设置的成员' }),
  )!
}

const settle = async (ms: number) => {
  await vi.advanceTimersByTimeAsync(ms)
}

beforeEach(() => vi.useFakeTimers())
afterEach(() => {
  scope.stop()
  vi.useRealTimers()
  vi.restoreAllMocks()
})

describe('useMemberPicker', () => {
  it('filters the candidates by remark or name at once, and shows the search hits the rule accepts 220 ms later', async () => {
    const search = vi.spyOn(imService, 'searchGroupMembers').mockResolvedValue({ list: [member('9', '小雨'), member('8', '小刚', 'Admin')], cloudEnabled: true, unavailableReason: '' } as never)
    const picker = start()
    picker.state.query = '熊哥'
    await settle(0)
    expect(picker.rows.map((row) => row.userID)).toEqual(['2'])
    picker.state.query = '小'
    await settle(219)
    expect(search).not.toHaveBeenCalled()
    expect(picker.rows.map((row) => row.userID)).toEqual(['1', '3'])
    await settle(1)
    expect(search).toHaveBeenCalledWith('g1', '小', 100, '')
    expect(picker.rows.map((row) => row.userID)).toEqual(['9'])
  })

  it('keeps filtering locally and says why where the service cannot search', async () => {
    vi.spyOn(imService, 'searchGroupMembers').mockResolvedValue({ list: [], cloudEnabled: false, unavailableReason: '' } as never)
    const picker = start()
    picker.state.query = '没有这个人'
    await settle(220)
    expect([picker.rows.length, picker.emptyText, picker.state.local]).toEqual([0, '成员搜索失败', true])
  })

  it('drops an answer that comes after the picker closed, and opens again with nothing chosen', async () => {
    let answer: (page: unknown) => void = () => {}
    vi.spyOn(imService, 'searchGroupMembers').mockReturnValue(new Promise((resolve) => (answer = resolve)) as never)
    const picker = start()
    picker.show()
    picker.toggle('1')
    picker.toggle('3')
    picker.toggle('1')
    expect(picker.state.selected).toEqual(['3'])
    picker.state.query = '小'
    await settle(220)
    expect(picker.emptyText).toBe('搜索中...')
    picker.close()
    answer({ list: [member('9', '小雨')], cloudEnabled: true, unavailableReason: '' })
    await settle(0)
    picker.show()
    expect([picker.state.open, picker.state.selected, picker.state.hits, picker.state.searching, picker.emptyText]).toEqual([true, [], null, false, '暂无可设置的成员'])
  })
})
