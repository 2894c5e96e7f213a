import { describe, expect, it, vi } from 'vitest'
import { mount } from '@vue/test-utils'
import { nextTick } from 'vue'
import type { ChatMessage } from '@/im'
import { buildMomentShareCard } from './momentShareCard'
import ForwardCardDialog from './ForwardCardDialog.vue'
import { contactTargets, groupTargets, mergeTargets, messageOutcome, recentTargets, searchContactTargets, type ForwardTarget } from './forwardTargets'
import { createShareFlow, type ShareFlowDeps, type ShareOps } from './shareFlow'

const msg = (id: string, extra: Partial<ChatMessage> = {}) => ({ messageID: id, status: 'success', conversationID: 'C2Cpeer', ...extra }) as unknown as ChatMessage
const target = (id: string, title = id): ForwardTarget => ({ id, kind: id.startsWith('GROUP') ? 'group' : 'c2c', title, subtitle: '', avatar: '', ...(id.startsWith('C2C') ? { userId: id.slice(3) } : {}) })

function setup(failOn: string[] = [], failText = '发送礼物失败：群禁言中') {
  const cache = new Map<string, ChatMessage[]>()
  const notes: Array<[string, string]> = []
  let n = 0
  const send = (conversationID: string, onCreated?: (m: ChatMessage) => void) => {
    const created = msg(`m${++n}`, { status: 'unSend', conversationID })
    onCreated?.(created)
    if (failOn.includes(conversationID)) return Promise.reject(new Error(failText))
    return Promise.resolve({ ...created, status: 'success' })
  }
  const ops: ShareOps = {
    forwardChatMessage: vi.fn((_m, t, o) => send(t.conversationID, o.onCreated)),
    sendFavoriteMessage: vi.fn((_f, t, o) => send(t.conversationID, o.onCreated)),
    sendGiftMessage: vi.fn((input) => send(input.conversationID, input.onCreated)),
    sendUserCardMessage: vi.fn((input) => send(input.conversationID, input.onCreated)),
  }
  const deps: ShareFlowDeps = {
    ops: () => ops,
    upsertMessage: (id, m) => {
      const list = cache.get(id) ?? []
      const at = list.findIndex((x) => x.messageID === m.messageID)
      if (at >= 0) list[at] = m
      else list.push(m)
      cache.set(id, list)
    },
    markFailed: (id, messageId) => {
      const list = cache.get(id) ?? []
      const at = list.findIndex((x) => x.messageID === messageId)
      if (at >= 0) list[at] = { ...list[at], status: 'fail' }
    },
    refreshListSoon: vi.fn(),
    needReadReceipt: () => true,
    canForward: (m) => m.status === 'success',
    rows: () => [{ id: 'C2Ca', kind: 'c2c', title: 'A' }],
    friends: () => [{ userId: '1790000000000000002', name: '演示用户二', signature: '' }],
    groups: async () => [],
    openConversationTitle: () => '演示用户二',
    momentCard: async (moment) => buildMomentShareCard({ id: String(moment.id), content: '今晚开黑', mediaKind: '0', mediaCount: 0, media: [] }),
    notify: {
      success: (t) => notes.push(['success', t]),
      error: (t) => notes.push(['error', t]),
      info: (t) => notes.push(['info', t]),
      warning: (t) => notes.push(['warning', t]),
    },
  }
  return { flow: createShareFlow(deps), cache, notes, ops, deps }
}

const three = [target('C2Ca', 'A'), target('GROUPmuted', '全员禁言群'), target('C2Cc', 'C')]

describe('share flows', () => {
  it.each([
    ['message', (f: ReturnType<typeof setup>['flow']) => f.openMessage(msg('orig')), ['warning', '已转发 2 条，其余失败，请单独重试失败内容'], '转发消息 · 演示用户二', '转发消息'],
    ['favorite', (f: ReturnType<typeof setup>['flow']) => f.openFavorite({ id: 'fav1', elemType: 1, textContent: 'hi' }), ['error', '转发失败：1 个'], '转发收藏 1 条', '转发收藏'],
    ['provider', (f: ReturnType<typeof setup>['flow']) => f.openProvider({ userId: 'p', nickname: '星河' }), ['error', '发送失败：1 个'], '分享大神卡 · 星河', '发送大神卡'],
    ['moment', (f: ReturnType<typeof setup>['flow']) => f.openMoment({ id: 'mo1' }), ['error', '发送失败：1 个'], '分享动态', '发送'],
  ])('%s to three targets with the second failing', async (_mode, open, note, title, confirmText) => {
    const { flow, cache, notes, deps } = setup(['GROUPmuted'])
    open(flow)
    expect(flow.state).toMatchObject({ open: true, title, confirmText, subtitle: '选择发送对象' })
    await flow.confirm(three)
    expect(notes).toEqual([note])
    expect(cache.get('GROUPmuted')?.map((m) => m.status)).toEqual(['fail'])
    expect(cache.get('C2Cc')?.map((m) => m.status)).toEqual(['success'])
    expect(flow.state.open).toBe(false)
    expect(flow.state.mode).toBe('message')
    expect(deps.refreshListSoon).toHaveBeenCalledWith(80)
  })

  it.each([
    [[], 'success', '已转发到 A、B'],
    [['C2Ca', 'C2Cb'], 'error', '转发失败'],
  ])('message outcome with failures at %j', async (failOn, tone, text) => {
    const { flow, notes } = setup(failOn)
    flow.openMessage(msg('orig'))
    await flow.confirm([target('C2Ca', 'A'), target('C2Cb', 'B')])
    expect(notes).toEqual([[tone, text]])
  })

  it('shows the rewritten text of a single moment target that fails', async () => {
    const { flow, notes } = setup(['C2Ca'])
    flow.openMoment({ id: 'mo1' })
    await flow.confirm([target('C2Ca')])
    expect(notes).toEqual([['error', '分享动态失败：群禁言中']])
  })

  it('keeps the picker open with a notice when no message may be forwarded', async () => {
    const { flow, notes, ops } = setup()
    flow.openMessage(msg('orig', { status: 'fail' }))
    await flow.confirm([target('C2Ca')])
    expect(notes).toEqual([['info', '请先选择可转发的消息']])
    expect(ops.forwardChatMessage).not.toHaveBeenCalled()
    expect(flow.state.open).toBe(true)
  })

  it('ignores cancel and a conversation change while sending', async () => {
    const { flow, ops } = setup()
    let release!: () => void
    vi.mocked(ops.sendUserCardMessage).mockImplementation(() => new Promise((resolve) => (release = () => resolve(msg('x')))))
    flow.openProvider({ userId: 'p', nickname: '星河' })
    const run = flow.confirm([target('C2Ca')])
    flow.close()
    flow.conversationChanged()
    expect(flow.state.open).toBe(true)
    release()
    await run
    expect(flow.state.open).toBe(false)
  })

  it('finds a friend by part of the user id', () => {
    const { flow } = setup()
    flow.openMoment({ id: 'mo1' })
    flow.searchContacts('00000002')
    expect(flow.state.searched.map((t) => t.id)).toEqual(['C2C1790000000000000002'])
    flow.searchContacts('  ')
    expect(flow.state.searched).toEqual([])
  })
})

describe('forward targets', () => {
  it('builds the three lists with their titles and subtitles', () => {
    expect(recentTargets([{ id: 'GROUPg', kind: 'group', title: '' }, { id: 'GROUPg', kind: 'group' }])).toEqual([{ id: 'GROUPg', kind: 'group', title: '群聊', subtitle: '最近聊天 · 群聊', avatar: '' }])
    expect(contactTargets([{ userId: 'u', remark: '', nick: '', name: '', signature: '', avatar: 'U' }])[0]).toMatchObject({ id: 'C2Cu', title: '联系人', subtitle: '联系人', avatar: '' })
    expect(groupTargets([{ groupID: 'g', name: '', memberCount: 0 }, { groupID: 'h', name: 'H', memberCount: 12 }]).map((t) => t.subtitle)).toEqual(['已加入群聊', '12 人'])
  })

  it('merges by id: first place, last record', () => {
    const merged = mergeTargets([target('C2Ca', 'recent A'), target('C2Cb')], [target('C2Cb'), target('C2Ca', 'contact A')], [{ ...target(''), id: '' }])
    expect(merged.map((t) => [t.id, t.title])).toEqual([
      ['C2Ca', 'contact A'],
      ['C2Cb', 'C2Cb'],
    ])
  })

  it('searches contacts case-insensitively over title, subtitle and user id', () => {
    const list = [{ ...target('C2CAbc', 'Zed'), subtitle: 'Hello' }]
    expect(searchContactTargets(list, 'abc')).toHaveLength(1)
    expect(searchContactTargets(list, 'HELL')).toHaveLength(1)
    expect(searchContactTargets(list, 'nope')).toHaveLength(0)
  })

  it.each([
    [3, 0, 'success'],
    [2, 1, 'warning'],
    [0, 3, 'error'],
  ])('outcome of %i sent and %i failed is %s', (sent, failed, tone) => {
    expect(messageOutcome(sent, failed, ['A']).tone).toBe(tone)
  })
})

describe('ForwardCardDialog', () => {
  const recent = [target('C2Cu1', '演示用户二')]
  const contacts = [{ ...target('C2Cu1', '演示用户二'), subtitle: '联系人' }]
  const groups = [target('GROUPg1', '开黑群'), target('GROUPg2', '闲聊群')]

  it('confirms a recent conversation and the same contact as one target', async () => {
    const wrapper = mount(ForwardCardDialog, { props: { open: false, recentTargets: recent, contactTargets: contacts }, attachTo: document.body })
    await wrapper.setProps({ open: true })
    await wrapper.find('[data-target-id="C2Cu1"]').trigger('click')
    await wrapper.findAll('[role="tab"]')[1].trigger('click')
    expect(wrapper.find('[data-target-id="C2Cu1"]').attributes('aria-selected')).toBe('true')
    expect(wrapper.text()).toContain('已选 1 项')
    await wrapper.find('.dialog-button--primary').trigger('click')
    expect(wrapper.emitted('confirm')?.[0][0]).toEqual([contacts[0]])
    wrapper.unmount()
  })

  it('searches group members once, 260 ms after the last keystroke, and lists the hits', async () => {
    vi.useFakeTimers()
    const search = vi.fn(async () => new Map([['g2', ['小明']]]))
    const wrapper = mount(ForwardCardDialog, { props: { open: true, groupTargets: groups, searchGroupMembers: search }, attachTo: document.body })
    await wrapper.findAll('[role="tab"]')[2].trigger('click')
    const input = wrapper.find('input')
    await input.setValue('小')
    vi.advanceTimersByTime(200)
    await input.setValue('小明')
    vi.advanceTimersByTime(259)
    expect(search).not.toHaveBeenCalled()
    vi.advanceTimersByTime(1)
    expect(search).toHaveBeenCalledTimes(1)
    expect(search).toHaveBeenCalledWith(['g1', 'g2'], '小明')
    await vi.runAllTimersAsync()
    await nextTick()
    expect(wrapper.find('[data-target-id="GROUPg2"]').text()).toContain('群成员：小明')
    vi.useRealTimers()
    wrapper.unmount()
  })

  it('ignores Escape while sending and shows the busy button', async () => {
    const wrapper = mount(ForwardCardDialog, { props: { open: true, loading: true, recentTargets: recent }, attachTo: document.body })
    window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' }))
    expect(wrapper.emitted('close')).toBeUndefined()
    expect(wrapper.find('.dialog-button--primary').text()).toBe('发送中...')
    expect(wrapper.find('.dialog-button--primary').attributes('disabled')).toBeDefined()
    await wrapper.setProps({ loading: false })
    window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' }))
    expect(wrapper.emitted('close')).toHaveLength(1)
    wrapper.unmount()
  })

  it('shows markup in titles as text', () => {
    const wrapper = mount(ForwardCardDialog, { props: { open: true, recentTargets: [target('C2Cx', '<b>bold</b>')] } })
    expect(wrapper.find('[data-target-id="C2Cx"] strong').text()).toBe('<b>bold</b>')
    expect(wrapper.find('[data-target-id="C2Cx"] b').exists()).toBe(false)
  })
})

describe('moment share card', () => {
  it('cuts 100 characters to 80 on the card and 24 in the preview, and writes the game colour', () => {
    const content = '字'.repeat(100)
    const { data, summary } = buildMomentShareCard(
      { id: 'm1', content, mediaKind: '1', mediaCount: 0, media: [{ kind: '1', url: 'https://cdn/a.png', coverUrl: '' }], userName: '阿星' },
      { id: 'g1', label: '峡谷', themeColor: '#A1B2C3' },
    )
    const parsed = JSON.parse(data)
    expect(parsed).toMatchObject({ type: 'bv_moment', ver: 1 })
    expect(parsed.data).toMatchObject({ momentId: 'm1', content: `${'字'.repeat(80)}…`, coverUrl: 'https://cdn/a.png', mediaCount: 1, gameId: 'g1', gameThemeColor: 'ffa1b2c3' })
    expect(summary).toBe(`[社区动态] 阿星：${'字'.repeat(24)}…`)
  })

  it('leaves out empty keys and reads an empty moment as the bare preview', () => {
    const { data, summary } = buildMomentShareCard({ id: 'm2', content: '', mediaKind: '', mediaCount: 0, media: [] }, { id: 'g', label: '', themeColor: 'red' })
    expect(JSON.parse(data).data).toEqual({ momentId: 'm2', gameId: 'g' })
    expect(summary).toBe('[社区动态]')
  })
})
