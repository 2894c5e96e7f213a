// A test-only page for the chat benchmarks: the message list with a cached conversation of many mixed
// messages, and the conversation list with many rows, driven from outside through `window.chatBench`.
// Built only with ORVANE_E2E_PAGES=1.
import { createApp, defineComponent, h, nextTick, shallowRef } from 'vue'
import ConversationListPane from '../../ui/chat/components/ConversationListPane.vue'
import MessageList from '../../ui/chat/components/MessageList.vue'
import { provideChatPane } from '../../ui/chat/components/chatPaneContext'
import { chatPaneForTests } from '../../ui/chat/components/chatPaneForTests'
import { buildConversationRow, type ConversationRow } from '../../ui/chat/conversationRows'
import type { ChatConversation, ChatMessage } from '../../ui/im/records'

const PICTURE = 'data:image/svg+xml;utf8,' + encodeURIComponent('<svg xmlns="http://www.w3.org/2000/svg" width="40" height="30"><rect width="40" height="30" fill="#9cc"/></svg>')
const NOW = Date.UTC(2026, 0, 5, 12)

function message(i: number): ChatMessage {
  const mine = i % 3 === 2
  const base = {
    messageID: `bench-${i}`,
    conversationID: 'C2Cpeer',
    kind: 'c2c',
    isSelf: mine,
    flow: mine ? 'out' : 'in',
    from: mine ? 'me' : 'peer',
    to: mine ? 'peer' : 'me',
    status: 'success',
    timestampMs: NOW - (10_000 - i) * 60_000,
    sequence: i + 1,
    text: '',
    previewText: '',
    isPeerRead: i % 2 === 0,
    rawMessage: {},
  }
  switch (i % 10) {
    case 3:
      return { ...base, type: 'TIMImageElem', imageUrl: PICTURE, imageWidth: 400, imageHeight: 300, previewText: '[图片]' } as unknown as ChatMessage
    case 6:
      return { ...base, type: 'TIMFileElem', fileName: `报告-${i}.pdf`, fileSize: 1024 * (i % 900), previewText: '[文件]' } as unknown as ChatMessage
    case 8:
      return { ...base, type: 'TIMGroupTipElem', text: '对方撤回了一条消息' } as unknown as ChatMessage
    case 9:
      return { ...base, type: 'TIMTextElem', text: `看看这个 https://example.com/page/${i} 电话 138-0013-${String(1000 + (i % 9000))} [e:smile]` } as unknown as ChatMessage
    default:
      return { ...base, type: 'TIMTextElem', text: `第 ${i + 1} 条消息，${'内容'.repeat(1 + (i % 12))}` } as unknown as ChatMessage
  }
}

function conversation(i: number): ChatConversation {
  return {
    id: i % 4 === 0 ? `GROUPg${i}` : `C2Cu${i}`,
    kind: i % 4 === 0 ? 'group' : 'c2c',
    userId: i % 4 === 0 ? undefined : `u${i}`,
    title: `会话 ${i}`,
    preview: '',
    previewBody: `最后一条消息 ${i} [e:smile]`,
    unread: i % 7,
    pinned: i % 50 === 0,
    muted: i % 9 === 0,
    avatar: '',
    sortTimeMs: NOW - i * 60_000,
    atInfoList: [],
    atMe: false,
    atAll: false,
    atInfoSynced: true,
    lastMessageType: 'TIMTextElem',
    lastMessageStatus: '',
    lastMessageIsSelf: i % 5 === 0,
    lastMessagePeerRead: false,
    lastMessageIsRevoked: false,
    lastMessageIsSilentDeleted: false,
    lastMessageSenderId: '',
    lastMessageSenderNick: `成员${i}`,
    lastMessageSenderNameCard: '',
    lastMessageFriendRemark: '',
    lastMessageIsWeakSignal: false,
    draftText: '',
    groupType: '',
  }
}

const rows = shallowRef<ConversationRow[]>([])
const view = shallowRef<'none' | 'messages' | 'list'>('none')
// The message list shows the open conversation of the chat pane's context.
const pane = chatPaneForTests({ conversation: { id: 'C2Cpeer', kind: 'c2c', title: '基准会话', avatar: '' } as ConversationRow, messageHistoryFinished: true })

const Root = defineComponent({
  setup() {
    provideChatPane(pane)
    return () =>
      h('div', { style: 'display:flex;height:100%' }, [
        view.value === 'list' ? h(ConversationListPane, { conversations: rows.value, mode: 'chats' }) : null,
        view.value === 'messages' ? h('div', { style: 'flex:1;display:flex;flex-direction:column;min-width:0' }, [h(MessageList)]) : null,
      ])
  },
})

createApp(Root).mount('#app')

const frame = (): Promise<number> => new Promise((resolve) => requestAnimationFrame((t) => resolve(t)))

/** Scrolls `el` from the bottom towards the top at a steady pace and answers the frame intervals. */
async function scrollIntervals(el: HTMLElement, seconds: number): Promise<number[]> {
  const intervals: number[] = []
  let last = await frame()
  const end = last + seconds * 1000
  while (last < end) {
    el.scrollTop = Math.max(0, el.scrollTop - 90)
    const now = await frame()
    intervals.push(now - last)
    last = now
    if (el.scrollTop === 0) el.scrollTop = el.scrollHeight
  }
  return intervals
}

function viewport(): HTMLElement {
  return document.querySelector('[data-testid="message-viewport"]') as HTMLElement
}

/** True once the rows at the bottom of the list are in the page and the view is at the bottom. */
function bottomPainted(count: number): boolean {
  const el = viewport()
  if (!el) return false
  const last = el.querySelector(`[data-message-id="bench-${count - 1}"]`)
  return Boolean(last) && el.scrollHeight - el.scrollTop - el.clientHeight <= 72
}

declare global {
  interface Window {
    chatBench: {
      openMessages(count: number): Promise<number>
      scrollFrames(seconds: number): Promise<number[]>
      blankScrollFrames(seconds: number): Promise<number[]>
      renderList(count: number): Promise<number>
      switchFilter(): Promise<number>
      reset(): Promise<void>
    }
  }
}

window.chatBench = {
  async reset() {
    view.value = 'none'
    pane.messages = []
    rows.value = []
    await nextTick()
    await frame()
  },
  /** Cached messages handed to the list → the first frame with the bottom rows painted. */
  async openMessages(count) {
    const list = Array.from({ length: count }, (_, i) => message(i))
    await frame()
    const started = performance.now()
    pane.messages = list
    view.value = 'messages'
    for (let i = 0; i < 600; i += 1) {
      await frame()
      if (bottomPainted(count)) break
    }
    return performance.now() - started
  },
  /** Scrolls from the bottom towards the top at a steady pace and answers the frame intervals. */
  async scrollFrames(seconds) {
    return scrollIntervals(viewport(), seconds)
  },
  /**
   * The same scrolling over a blank page of the list's size in the same window: what the engine and
   * the machine take for frames at all, the floor the list's figures are read against.
   */
  async blankScrollFrames(seconds) {
    const blank = document.createElement('div')
    blank.style.cssText = 'position:fixed;inset:0;overflow-y:auto;background:#fff;z-index:10'
    blank.innerHTML = '<div style="height:400000px"></div>'
    document.body.append(blank)
    blank.scrollTop = blank.scrollHeight
    try {
      return await scrollIntervals(blank, seconds)
    } finally {
      blank.remove()
    }
  },
  async renderList(count) {
    const list = Array.from({ length: count }, (_, i) => buildConversationRow(conversation(i)))
    await frame()
    const started = performance.now()
    rows.value = list
    view.value = 'list'
    for (let i = 0; i < 600; i += 1) {
      await frame()
      if (document.querySelectorAll('.conv-row').length > 0) break
    }
    return performance.now() - started
  },
  /** A filter chip click → the next frame showing only the filter's rows. */
  async switchFilter() {
    const chips = [...document.querySelectorAll<HTMLButtonElement>('.conv-pane__chip')]
    const group = chips.find((chip) => chip.textContent?.trim() === '群聊')
    const all = chips.find((chip) => chip.textContent?.trim() === '全部')
    if (!group || !all) return Number.NaN
    all.click()
    await frame()
    await frame()
    const started = performance.now()
    group.click()
    await nextTick()
    await frame()
    return performance.now() - started
  },
}
document.body.dataset.ready = '1'
