// A test-only page for the composer benchmarks: the chat pane's message list and composer with a send
// pipeline whose chat service creates messages at once and never answers, driven from outside through
// `window.composerBench`. Built only with ORVANE_E2E_PAGES=1.
import { createApp, defineComponent, h, ref } from 'vue'
import MessageList from '../../ui/chat/components/MessageList.vue'
import { provideChatPane } from '../../ui/chat/components/chatPaneContext'
import { chatPaneForTests } from '../../ui/chat/components/chatPaneForTests'
import type { ConversationRow } from '../../ui/chat/conversationRows'
import MessageComposer from '../../ui/chat/composer/MessageComposer.vue'
import { createSendPipeline } from '../../ui/chat/sendPipeline'
import type { SendOps } from '../../ui/chat/sendPorts'
import type { ChatMessage } from '../../ui/im/records'

declare global {
  interface Window {
    composerBench: {
      /** Resets the draft to a 2,000-character text with 50 emoji and 20 mention chips. */
      loadLongDraft(): Promise<void>
      drafts: number
      lastDraftAt: number
    }
  }
}

const conversation = { id: 'C2Cpeer', kind: 'c2c' as const, userId: 'peer', title: 'Peer', avatar: '' }
// The message list shows the open conversation of the chat pane's context.
const pane = chatPaneForTests({ conversation: conversation as ConversationRow })
const draft = ref('')
let counter = 0

function created(text: string): ChatMessage {
  counter += 1
  return { messageID: `bench-${counter}`, conversationID: 'C2Cpeer', kind: 'c2c', isSelf: true, flow: 'out', from: 'me', to: 'peer', userID: 'peer', type: 'TIMTextElem', status: 'unSend', timestampMs: Date.now(), sequence: counter, text, previewText: text, rawMessage: {} } as unknown as ChatMessage
}

// The chat service of this page creates the message at once and never confirms it: the bubble stays
// in its sending state, which is what the benchmark waits for.
const ops = {
  sendTextMessage: (input: { text: string; onCreated?: (m: ChatMessage) => void }) => {
    input.onCreated?.(created(input.text))
    return new Promise<ChatMessage>(() => {})
  },
  sendTypingStatusMessage: async () => {},
} as unknown as SendOps

const pipeline = createSendPipeline({
  host: {
    conversation: () => conversation,
    selfUserId: () => 'me',
    selfName: () => 'Me',
    selfAvatar: () => '',
    allowAdminActions: () => false,
    needReadReceipt: () => false,
    isOfficialConversation: () => false,
    replyTarget: () => null,
    setReplyTarget: () => {},
    clearComposer: () => (draft.value = ''),
    append: (_id, message) => (pane.messages = [...pane.messages, message]),
    replace: () => {},
    patch: () => {},
    remove: () => {},
    find: () => null,
  },
  ops: () => ops,
  media: {} as never,
  notify: { error: () => {}, warning: () => {}, info: () => {} },
})

const state = { drafts: 0, lastDraftAt: 0 }

const Root = defineComponent(() => {
  provideChatPane(pane)
  return () =>
    h('div', { style: 'display:flex;flex-direction:column;height:100%' }, [
      h(MessageList, { style: 'flex:1;min-height:0' }),
      h(MessageComposer, {
        conversation,
        draft: draft.value,
        'onUpdate:draft': (text: string) => {
          state.drafts += 1
          state.lastDraftAt = performance.now()
          draft.value = text
        },
        onSendMessage: (payload: { text: string; atUserList: string[]; atAll: boolean }) => void pipeline.sendText(payload),
      }),
    ])
})

createApp(Root).mount('#app')

window.composerBench = {
  async loadLongDraft() {
    const editor = document.querySelector('[data-testid="composer-editor"]') as HTMLElement
    const parts: string[] = []
    for (let i = 0; i < 50; i += 1) parts.push(`第${i}段开黑的话题，今晚一起上分`.padEnd(32, '。'), `[e:smile${i % 5}]`)
    let text = parts.join('')
    text = text.slice(0, 2000)
    draft.value = text
    await new Promise((resolve) => requestAnimationFrame(resolve))
    // Twenty chips, as the composer builds them for mentions.
    for (let i = 0; i < 20; i += 1) {
      const chip = document.createElement('span')
      chip.className = 'composer-mention'
      chip.contentEditable = 'false'
      chip.dataset.mentionText = `@成员${i}`
      chip.dataset.mentionUserId = `u${i}`
      chip.textContent = `@成员${i}`
      editor.appendChild(chip)
      editor.appendChild(document.createTextNode(' '))
    }
    editor.dispatchEvent(new Event('input', { bubbles: true }))
    await new Promise((resolve) => requestAnimationFrame(resolve))
  },
  get drafts() {
    return state.drafts
  },
  get lastDraftAt() {
    return state.lastDraftAt
  },
}
document.body.dataset.ready = '1'
