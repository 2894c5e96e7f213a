import { flushPromises, mount } from '@vue/test-utils'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { defineComponent, h, nextTick } from 'vue'
import { announcementRepository } from '../announcementRepository'
import * as events from '@/core/events'
import { http, type HttpResponse } from '@/core/http'
import { installFakeBridge, uninstallFakeBridge, useBrowserRuntimeForTests } from '@/core/shell/fake'
import type { ChatMessage } from '@/im'
import { serviceTagStore } from '@/market'
import BusinessCardBubble from '../bubbles/BusinessCardBubble.vue'
import MessageBubbleRenderer from '../bubbles/MessageBubbleRenderer.vue'
import TextMessageBubble from '../bubbles/TextMessageBubble.vue'
import VideoMessageBubble from '../bubbles/VideoMessageBubble.vue'
import { resetLinkCardsForTests } from '../bubbles/bubbleRules'
import type { ConversationRow } from '../conversationRows'
import { buildConversationRow } from '../conversationRows'
import ChatSessionHeader from './ChatSessionHeader.vue'
import ConversationListPane from './ConversationListPane.vue'
import MessageList from './MessageList.vue'
import MessageRow from './MessageRow.vue'
import { chatPaneProvide } from './chatPaneContext'
import { chatPaneForTests, type TestChatPane } from './chatPaneForTests'

// The lists' virtualisation needs a layout engine; here every row is rendered, so that the panes'
// own rules can be checked.
const scrolledTo = vi.hoisted(() => [] as number[])
vi.mock('virtua/vue', () => ({
  Virtualizer: defineComponent({
    props: { data: { type: Array, required: true } },
    setup(props, { slots, expose }) {
      expose({ scrollToIndex: (index: number) => scrolledTo.push(index) })
      return () => h('div', (props.data as unknown[]).map((item, index) => slots.default?.({ item, index })))
    },
  }),
}))

beforeEach(() => {
  vi.spyOn(announcementRepository, 'list').mockResolvedValue([])
})

const text = (body: string, extra: Partial<ChatMessage> = {}): ChatMessage => ({ messageID: 'm1', type: 'TIMTextElem', text: body, timestampMs: Date.UTC(2026, 0, 1, 9, 5), status: 'success', rawMessage: {}, ...extra }) as ChatMessage

afterEach(() => {
  vi.restoreAllMocks()
  uninstallFakeBridge()
  resetLinkCardsForTests()
})

describe('bubbles', () => {
  it.each([
    [text('hi'), 'text'],
    [text('', { type: 'TIMImageElem', imageUrl: 'blob:x' }), 'image'],
    [text('', { type: 'TIMFileElem', fileName: 'a.pdf' }), 'file'],
    [text('', { type: 'TIMCustomElem', stickerUrl: 'https://s.example/a.png' }), 'sticker'],
    [text('撤回', { isRevoked: true }), 'system'],
    [text('', { type: 'TIMCustomElem', customData: '{"x":1}', previewText: '<b>x</b>' }), 'custom-fallback'],
  ])('dispatches %#', (message, kind) => {
    const wrapper = mount(MessageBubbleRenderer, { props: { message, conversationKind: 'c2c' } })
    expect(wrapper.attributes('data-kind')).toBe(kind)
  })

  it('draws no play mark over the fallback of a video without a cover', async () => {
    const message = text('', { type: 'TIMVideoFileElem', videoUrl: 'https://v.example/a.mp4', videoSnapshotUrl: '', videoSecond: 12 })
    const wrapper = mount(VideoMessageBubble, { props: { message, conversationKind: 'c2c' } })
    await flushPromises()
    expect(wrapper.find('.video-bubble__mask').text()).toBe('视频')
    expect(wrapper.find('.video-bubble__play').exists()).toBe(false)
  })

  it('shows others’ HTML as text', () => {
    const wrapper = mount(TextMessageBubble, { props: { message: text('<img src=x onerror=alert(1)>'), conversationKind: 'c2c' } })
    expect(wrapper.find('img[src="x"]').exists()).toBe(false)
    expect(wrapper.text()).toContain('<img src=x onerror=alert(1)>')
  })

  it('shows no link card without the shell', async () => {
    useBrowserRuntimeForTests()
    const wrapper = mount(TextMessageBubble, { props: { message: text('看 https://example.com/a 吧'), conversationKind: 'c2c' } })
    await flushPromises()
    expect(wrapper.find('[data-testid="link-card"]').exists()).toBe(false)
    expect(wrapper.findAll('a.text-bubble__link')).toHaveLength(1)
  })

  it('asks the host once per URL and merges its answer into the card', async () => {
    const bridge = installFakeBridge()
    bridge.handle('fetch_url_preview_meta', ({ url } = {}) => ({ href: url, title: '示例页面', description: '', iconUrl: '' }))
    const a = mount(TextMessageBubble, { props: { message: text('https://example.com/a'), conversationKind: 'c2c' } })
    mount(TextMessageBubble, { props: { message: text('再看 https://example.com/a', { messageID: 'm2' }), conversationKind: 'c2c' } })
    await flushPromises()
    expect(bridge.calls.filter((call) => call.cmd === 'fetch_url_preview_meta')).toHaveLength(1)
    expect(a.find('.text-bubble__card-title').text()).toBe('示例页面')
  })

  it('keeps the local card when the host fails', async () => {
    const bridge = installFakeBridge()
    bridge.fail('fetch_url_preview_meta', 'invalid url')
    const wrapper = mount(TextMessageBubble, { props: { message: text('https://www.example.com/path'), conversationKind: 'c2c' } })
    await flushPromises()
    expect(wrapper.find('.text-bubble__card-title').text()).toBe('example.com')
  })

  it('marks an own read message with the double tick', () => {
    const wrapper = mount(TextMessageBubble, { props: { message: text('hi', { isSelf: true, isPeerRead: true }), conversationKind: 'c2c', showReadStatus: true } })
    expect(wrapper.find('[data-delivery="read"]').exists()).toBe(true)
  })
})

describe('MessageRow', () => {
  it('names group senders from the name card, and others’ avatars by initial', () => {
    const wrapper = mount(MessageRow, { props: { message: text('hi', { from: 'u1', nick: 'nick', nameCard: '名片' }), conversationKind: 'group' } })
    expect(wrapper.find('.message-row__name').text()).toBe('名片')
    expect(wrapper.find('.message-row__avatar').text()).toBe('名')
  })

  it('asks for the menu on a right-click in the bubble, not on a system line', async () => {
    const wrapper = mount(MessageRow, { props: { message: text('hi'), conversationKind: 'c2c' } })
    await wrapper.find('.text-bubble').trigger('contextmenu', { clientX: 10, clientY: 20 })
    expect(wrapper.emitted('open-context-menu')?.[0]?.[0]).toMatchObject({ clientX: 10, clientY: 20 })
    const system = mount(MessageRow, { props: { message: text('x', { isRevoked: true }), conversationKind: 'c2c' } })
    await system.find('.system-bubble').trigger('contextmenu')
    expect(system.emitted('open-context-menu')).toBeUndefined()
  })
})

// The message list reads the open conversation from the pane's context, as it does inside the chat pane.
const mountList = (pane: TestChatPane) => mount(MessageList, { global: { provide: chatPaneProvide(pane) }, attachTo: document.body })

describe('MessageList', () => {
  // Frames and the list's settling timers run on the fake clock, so each step ends where it says.
  const frame = async () => {
    vi.advanceTimersByTime(20)
    await flushPromises()
  }
  // A change of the pane's fields, as the chat state makes it.
  const set = async (pane: TestChatPane, fields: Partial<TestChatPane>) => {
    Object.assign(pane, fields)
    await nextTick()
  }
  const conversation = (id: string) => row(id)
  const page = (from: number) => Array.from({ length: 20 }, (_, i) => text(`m${from + i}`, { messageID: `m${from + i}`, timestampMs: Date.UTC(2026, 0, 1, 9, 0, from + i) }))

  it('asks one older page per arrival at the top, however late the page put in front moves the view down', async () => {
    vi.useFakeTimers()
    const pane = chatPaneForTests({ conversation: conversation('C2Cx'), messages: page(100) })
    const wrapper = mountList(pane)
    const viewport = wrapper.find('[data-testid="message-viewport"]')
    Object.defineProperty(viewport.element, 'scrollHeight', { configurable: true, value: 4000 })
    Object.defineProperty(viewport.element, 'clientHeight', { configurable: true, value: 600 })
    const scrollTo = async (top: number) => {
      viewport.element.scrollTop = top
      await viewport.trigger('scroll')
      await frame()
    }
    for (let i = 0; i < 20; i += 1) await frame()
    await scrollTo(0)
    expect(pane.asked('loadOlder')).toHaveLength(1)
    // The page arrives; the view has not moved down yet when the next scroll event comes.
    await set(pane, { loadingMoreMessages: true })
    await set(pane, { loadingMoreMessages: false, messages: [...page(80), ...page(100)] })
    for (let i = 0; i < 3; i += 1) await frame()
    await scrollTo(0)
    expect(pane.asked('loadOlder')).toHaveLength(1)
    // Once it has been below the top, the reader's next arrival asks the next page.
    await scrollTo(1400)
    await scrollTo(0)
    expect(pane.asked('loadOlder')).toHaveLength(2)
    wrapper.unmount()
    vi.useRealTimers()
  })

  it('leaves a reader who scrolled up right after opening where they are, and a later open settles at the newest again', async () => {
    vi.useFakeTimers()
    const pane = chatPaneForTests({ conversation: conversation('C2Cx'), messages: page(100) })
    const wrapper = mountList(pane)
    const viewport = wrapper.find('[data-testid="message-viewport"]')
    Object.defineProperty(viewport.element, 'scrollHeight', { configurable: true, value: 4000 })
    Object.defineProperty(viewport.element, 'clientHeight', { configurable: true, value: 600 })
    // The page sends a scroll event for each position the list sets; this one does not on its own.
    const settleOpen = async () => {
      for (let i = 0; i < 20; i += 1) await frame()
      await viewport.trigger('scroll')
      await frame()
    }
    await settleOpen()
    expect(viewport.element.scrollTop).toBe(4000)
    // The reader turns the wheel before the list has settled: its late checks keep their hands off.
    await set(pane, { conversation: conversation('C2Cy'), messages: page(200) })
    await frame()
    await viewport.trigger('wheel', { deltaY: -600 })
    viewport.element.scrollTop = 2800
    await viewport.trigger('scroll')
    await settleOpen()
    expect(viewport.element.scrollTop).toBe(2800)
    expect(wrapper.find('[data-testid="return-latest"]').exists()).toBe(true)
    // Opening another conversation starts at its newest message again.
    await set(pane, { conversation: conversation('C2Cz'), messages: page(300) })
    await settleOpen()
    expect(viewport.element.scrollTop).toBe(4000)
    expect(wrapper.find('[data-testid="return-latest"]').exists()).toBe(false)
    wrapper.unmount()
    vi.useRealTimers()
  })

  it('leaves a reader who scrolls up where they are when rows below them grow before their scroll is read', async () => {
    vi.useFakeTimers()
    const grown: (() => void)[] = []
    vi.stubGlobal(
      'ResizeObserver',
      class {
        constructor(private readonly callback: () => void) {}
        observe() {
          grown.push(() => this.callback())
        }
        disconnect() {}
      },
    )
    const pane = chatPaneForTests({ conversation: conversation('C2Cx'), messages: page(100) })
    const wrapper = mountList(pane)
    const viewport = wrapper.find('[data-testid="message-viewport"]')
    let height = 4000
    Object.defineProperty(viewport.element, 'scrollHeight', { configurable: true, get: () => height })
    Object.defineProperty(viewport.element, 'clientHeight', { configurable: true, value: 600 })
    for (let i = 0; i < 20; i += 1) await frame()
    await viewport.trigger('scroll')
    await frame()
    expect(viewport.element.scrollTop).toBe(4000)
    // A picture below is measured (its frame is asked first), then the reader turns the wheel up: both
    // land in the same frame, the growth's check ahead of the scroll's bookkeeping.
    height = 4400
    for (const notify of grown) notify()
    await viewport.trigger('wheel', { deltaY: -600 })
    viewport.element.scrollTop = 2800
    await viewport.trigger('scroll')
    for (let i = 0; i < 5; i += 1) await frame()
    expect(viewport.element.scrollTop).toBe(2800)
    expect(wrapper.find('[data-testid="return-latest"]').exists()).toBe(true)
    // At the newest message again, growth below keeps the view there.
    viewport.element.scrollTop = 3800
    await viewport.trigger('scroll')
    await frame()
    height = 4600
    for (const notify of grown) notify()
    await frame()
    expect(viewport.element.scrollTop).toBe(4600)
    wrapper.unmount()
    vi.unstubAllGlobals()
    vi.useRealTimers()
  })
})

// The header shows the open conversation of the pane's context.
function mountHeader(fields: Parameters<typeof chatPaneForTests>[0]) {
  return mount(ChatSessionHeader, { global: { provide: chatPaneProvide(chatPaneForTests(fields)) } })
}

function row(id: string, fields: Partial<ConversationRow> = {}): ConversationRow {
  return { ...buildConversationRow({ id, kind: id.startsWith('GROUP') ? 'group' : 'c2c', userId: id.replace(/^C2C/, ''), title: id, preview: '', previewBody: 'hello', unread: 0, pinned: false, muted: false, avatar: '', sortTimeMs: 1, atInfoList: [], atMe: false, atAll: false, atInfoSynced: true } as never), ...fields }
}

describe('ConversationListPane', () => {
  const mountPane = (props: Record<string, unknown>) => mount(ConversationListPane, { props: { conversations: [], ...props } as never, attachTo: document.body })

  it('shows the row foot: a draft only on other rows, the muted count and the mentions', () => {
    const wrapper = mountPane({
      conversations: [row('C2Ca', { muted: true, unread: 120 }), row('GROUPg', { atAll: true, atInfoList: [{ type: 'at-me', sequence: 1 }] }), row('C2Cb'), row('C2Cc')],
      selectedId: 'C2Cb',
      drafts: { C2Cb: '我的草稿', C2Cc: '回头聊' },
    })
    const foot = (id: string) => wrapper.find(`[data-conversation-id="${id}"] .conv-row__foot`).text()
    expect(wrapper.find('[data-conversation-id="C2Ca"] .conv-row__unread').text()).toBe('99+')
    expect(foot('C2Ca')).toContain('[99+条]')
    expect(foot('GROUPg')).toContain('[@所有人][@我]')
    expect(foot('C2Cb')).not.toContain('草稿')
    expect(foot('C2Cc')).toContain('[草稿]回头聊')
    wrapper.unmount()
  })

  it('opens a close friend without a conversation as a one-to-one chat', async () => {
    const wrapper = mountPane({ conversations: [row('C2Ca')], careFriendIds: [' u9 ', 'u9', ''], friends: [{ id: 'f9', userId: 'u9', name: '小九' }] })
    await wrapper.findAll('.conv-pane__chip').find((chip) => chip.text() === '密友')!.trigger('click')
    const placeholder = wrapper.find('[data-conversation-id="C2Cu9"]')
    expect(placeholder.text()).toContain('小九')
    await placeholder.trigger('click')
    expect(wrapper.emitted('open-c2c')).toEqual([['u9']])
    expect(wrapper.emitted('select-conversation')).toBeUndefined()
    expect(wrapper.emitted('load-more-conversations')).toHaveLength(1)
    wrapper.unmount()
  })

  it('asks for more once per 300 ms near the end, again after moving 220 pixels away', async () => {
    vi.useFakeTimers()
    const wrapper = mountPane({ conversations: [row('C2Ca')] })
    const list = wrapper.find('[data-testid="conversation-list"]').element as HTMLElement
    Object.defineProperty(list, 'scrollHeight', { configurable: true, value: 2000 })
    Object.defineProperty(list, 'clientHeight', { configurable: true, value: 500 })
    const scrollTo = async (top: number) => {
      list.scrollTop = top
      await wrapper.find('[data-testid="conversation-list"]').trigger('scroll')
    }
    await scrollTo(1400)
    await scrollTo(1450)
    expect(wrapper.emitted('load-more-conversations')).toHaveLength(1)
    vi.advanceTimersByTime(300)
    await scrollTo(1460)
    expect(wrapper.emitted('load-more-conversations')).toHaveLength(2)
    await scrollTo(1000)
    await scrollTo(1450)
    expect(wrapper.emitted('load-more-conversations')).toHaveLength(3)
    wrapper.unmount()
    vi.useRealTimers()
  })

  it('places the row menu inside a 1,000-pixel window and emits the chosen action', async () => {
    Object.defineProperty(window, 'innerWidth', { configurable: true, value: 1000 })
    const wrapper = mountPane({ conversations: [row('C2Ca', { pinned: true })] })
    await wrapper.find('[data-conversation-id="C2Ca"]').trigger('contextmenu', { clientX: 990, clientY: 10 })
    const menu = document.querySelector<HTMLElement>('.conv-menu')!
    expect(menu.style.left).toBe('800px')
    const unpin = [...menu.querySelectorAll('button')].find((button) => button.textContent === '取消置顶')!
    unpin.click()
    expect(wrapper.emitted('conversation-action')).toEqual([[{ action: 'unpin', conversationId: 'C2Ca' }]])
    wrapper.unmount()
  })

  it('emits an empty visible list when it goes', () => {
    const visible = vi.fn()
    const wrapper = mountPane({ conversations: [row('C2Ca')], onVisibleConversationsChange: visible })
    wrapper.unmount()
    expect(visible).toHaveBeenLastCalledWith([])
  })
})

describe('one avatar for a person in every chat place', () => {
  const PICTURE = '/standin-files/7/avatar-peer.svg'
  const places = (avatar: string) => {
    const conversation = row('C2Cpeer', { title: 'bob 的小号', avatar })
    return [
      mount(ConversationListPane, { props: { conversations: [conversation] } as never }).find('.conv-row__avatar'),
      mountHeader({ conversation }).find('.session-header__avatar'),
      mount(MessageRow, { props: { message: text('hi', { from: 'peer' }), conversationKind: 'c2c', conversationTitle: conversation.title, conversationAvatar: avatar } }).find('.message-row__avatar'),
    ]
  }

  it('draws the picture of a path of this origin in the list, the header and the message row alike', () => {
    for (const place of places(PICTURE)) expect(place.find('img').attributes('src')).toBe(PICTURE)
  })

  it.each([
    ['no picture', ''],
    ['an address that is no picture', 'avatar-7'],
  ])('draws the first character of the shown name, upper-cased, everywhere for %s', (_kind, avatar) => {
    for (const place of places(avatar)) {
      expect(place.find('img').exists()).toBe(false)
      expect(place.text()).toBe('B')
    }
  })
})

describe('the user’s privacy settings in the chat pane', () => {
  it.each([true, false])('shows the peer’s online state in the header only while online states are shown (%s)', (shown) => {
    const header = mountHeader({ conversation: row('C2Cpeer', { online: true, onlineLabel: '在线' }), showOnlineStatus: shown })
    expect(header.find('.session-header__status').exists() && header.find('.session-header__status').text().includes('在线')).toBe(shown)
  })

  it.each([
    [true, true],
    [false, false],
  ])('draws read marks (%s) and the own avatar (%s) beside own messages as the settings say', async (showReadStatus, showSelfAvatar) => {
    vi.useFakeTimers()
    const own = text('hi', { messageID: 'own', isSelf: true, isPeerRead: true })
    const pane = chatPaneForTests({ conversation: row('C2Cpeer'), messages: [own], selfName: '我', showReadStatus, showSelfAvatar })
    const wrapper = mountList(pane)
    await flushPromises()
    expect(wrapper.find('[data-delivery="read"]').exists()).toBe(showReadStatus)
    expect(wrapper.find('.message-row__avatar--self').exists()).toBe(showSelfAvatar)
    wrapper.unmount()
    vi.useRealTimers()
  })
})

describe('the official badge in a group', () => {
  it('marks the messages of an official account, and no one else’s', async () => {
    vi.useFakeTimers()
    const messages = [text('公告', { messageID: 'a', from: 'official1', nick: '平台' }), text('hi', { messageID: 'b', from: 'member1', nick: '成员' })]
    const pane = chatPaneForTests({ conversation: row('GROUPg1'), messages, isOfficialSender: (id) => id === 'official1' })
    const wrapper = mountList(pane)
    await flushPromises()
    expect(wrapper.find('[data-message-id="a"] .message-row__official').exists()).toBe(true)
    expect(wrapper.find('[data-message-id="b"] .message-row__official').exists()).toBe(false)
    wrapper.unmount()
    vi.useRealTimers()
  })
})

describe('jump to unread', () => {
  it('walks the unread rows A, B, A by index, and scrolls to the top with none', async () => {
    const wrapper = mount(ConversationListPane, { props: { conversations: [row('C2Ca', { unread: 2 }), row('C2Cx'), row('C2Cb', { unread: 1 })] } as never })
    const pane = wrapper.vm as unknown as { jumpToUnread(): void }
    scrolledTo.length = 0
    pane.jumpToUnread()
    pane.jumpToUnread()
    pane.jumpToUnread()
    expect(scrolledTo).toEqual([0, 2, 0])
    wrapper.unmount()
    const none = mount(ConversationListPane, { props: { conversations: [row('C2Ca')] } as never })
    const list = none.find('[data-testid="conversation-list"]').element as HTMLElement
    const scrollTo = vi.fn()
    list.scrollTo = scrollTo as never
    ;(none.vm as unknown as { jumpToUnread(): void }).jumpToUnread()
    expect(scrollTo).toHaveBeenCalledWith({ top: 0, behavior: 'smooth' })
    none.unmount()
  })
})

describe('service chips of chat users', () => {
  const reply = (data: unknown): HttpResponse => ({ data, status: 200, headers: {}, config: { url: '' } }) as HttpResponse
  const TAGS: Record<string, string[]> = { pro: ['COMPANION', 'COACHING'], plain: [] }
  let asked: string[] = []

  beforeEach(() => {
    vi.useFakeTimers()
    serviceTagStore.clear()
    asked = []
    vi.spyOn(http, 'get').mockImplementation(async (url, options) => {
      if (url === '/app/user/query') return reply({ code: 200, data: { id: options?.params?.id, username: options?.params?.id === 'pro' ? 'OV-PRO' : '' } })
      const ids = String(options?.params?.imUserIds ?? '').split(',')
      asked.push(...ids)
      return reply({ code: 200, data: Object.fromEntries(ids.filter((id) => TAGS[id]).map((id) => [id, TAGS[id]])) })
    })
  })
  afterEach(() => {
    serviceTagStore.clear()
    vi.useRealTimers()
  })

  const settle = async () => {
    await vi.advanceTimersByTimeAsync(50)
    await flushPromises()
  }

  it('shows the chips of each c2c peer in the row head, between the VIP icon and the bell, and none for groups', async () => {
    const wrapper = mount(ConversationListPane, {
      props: { conversations: [row('C2Cpro', { muted: true, vipIconUrl: 'https://cdn.test/vip.png' }), row('C2Cplain'), row('GROUPg')] } as never,
    })
    await settle()
    const head = (id: string) => wrapper.find(`[data-conversation-id="${id}"] .conv-row__head`)
    expect(head('C2Cpro').find('.service-tag-chips').text()).toBe('陪练')
    const at = (name: string) => [...head('C2Cpro').element.children].findIndex((child) => child.classList.contains(name))
    expect([at('conv-row__vip'), at('service-tag-chips'), at('conv-row__muted')]).toEqual([1, 2, 3])
    expect(head('C2Cplain').find('.service-tag-chips').exists()).toBe(false)
    expect(head('GROUPg').find('.service-tag-chips').exists()).toBe(false)
    expect(asked.sort()).toEqual(['plain', 'pro'])
    wrapper.unmount()
  })

  it.each([
    ['a provider peer', row('C2Cpro'), false, '陪练'],
    ['an official peer', row('C2Cpro'), true, null],
    ['a group', row('GROUPpro'), false, null],
  ])('shows clickable chips in the chat header for %s only', async (_name, conversation, isOfficialAccount, chips) => {
    const wrapper = mountHeader({ conversation, isOfficialAccount })
    await settle()
    const tags = wrapper.find('[data-testid="session-service-tags"]')
    expect(tags.exists() ? tags.text() : null).toBe(chips)
    if (chips) expect(tags.attributes('title')).toBe('查看 TA 的大神主页')
    wrapper.unmount()
  })

  it('opens the peer’s provider page from the header chips by the public id the user query answers', async () => {
    const open = vi.spyOn(events, 'dispatchOpenDetailSheet').mockImplementation(() => {})
    const wrapper = mountHeader({ conversation: row('C2Cpro') })
    await settle()
    await wrapper.find('[data-testid="session-service-tags"]').trigger('click')
    await flushPromises()
    expect(open).toHaveBeenCalledWith({ kind: 'provider', publicUserId: 'OV-PRO' })
    wrapper.unmount()
  })

  it('shows the provider’s chips in the footer of a provider card', async () => {
    const card = (imUserId: string) =>
      ({ messageID: 'm1', type: 'TIMCustomElem', customData: JSON.stringify({ type: 'bv_card', ver: 1, data: { provider: true, userId: 'OV1', nickname: '大神', imUserId } }), isSelf: false, status: 'success', timestampMs: 0, rawMessage: {} }) as ChatMessage
    const withId = mount(BusinessCardBubble, { props: { message: card('pro'), conversationKind: 'c2c' } })
    const without = mount(BusinessCardBubble, { props: { message: card(''), conversationKind: 'c2c' } })
    await settle()
    expect(withId.find('.card-bubble__foot').text()).toContain('大神卡陪练')
    expect(without.find('.card-bubble__foot').text()).toContain('大神卡')
    expect(without.find('.service-tag-chips').exists()).toBe(false)
    withId.unmount()
    without.unmount()
  })
})
