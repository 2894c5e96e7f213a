import { flushPromises, mount, type VueWrapper } from '@vue/test-utils'
import { afterEach, beforeEach, describe, expect, it } from 'vitest'
import { resetStorageForTests } from '@/core/storage'
import { useBrowserRuntimeForTests } from '@/core/shell/fake'
import MessageComposer from './MessageComposer.vue'

type Composer = VueWrapper<InstanceType<typeof MessageComposer>>

let wrapper: Composer | null = null

function mountComposer(sendShortcut: 'Enter' | 'Ctrl+Enter'): Composer {
  wrapper = mount(MessageComposer, {
    attachTo: document.body,
    props: {
      conversation: { id: 'C2Cu-2', kind: 'c2c', userId: 'u-2' },
      draft: '',
      sendShortcut,
      // The parent owns the draft: it hands each change back, as the chat pane does.
      'onUpdate:draft': (draft: string) => void wrapper?.setProps({ draft }),
    },
    global: { stubs: { QuickPhrasePopover: { template: '<div class="slash-phrases" />' }, EmojiPanel: true, VoicePanel: true } },
  }) as Composer
  return wrapper
}

const editorOf = (composer: Composer) => composer.find('[data-testid="composer-editor"]')

/** Puts text at the caret as the browser does for typed text, then reports the input. */
async function type(composer: Composer, value: string): Promise<void> {
  const editor = editorOf(composer).element as HTMLElement
  const selection = document.getSelection()!
  if (selection.rangeCount === 0 || !editor.contains(selection.getRangeAt(0).startContainer)) {
    const end = document.createRange()
    end.selectNodeContents(editor)
    end.collapse(false)
    selection.removeAllRanges()
    selection.addRange(end)
  }
  const range = selection.getRangeAt(0)
  const node = document.createTextNode(value)
  range.insertNode(node)
  range.setStartAfter(node)
  range.collapse(true)
  selection.removeAllRanges()
  selection.addRange(range)
  await editorOf(composer).trigger('input')
}

/** Text committed by an input method: composition start, the text, composition end. */
async function commit(composer: Composer, value: string): Promise<void> {
  await editorOf(composer).trigger('compositionstart')
  await type(composer, value)
  await editorOf(composer).trigger('compositionend')
}

const enter = (composer: Composer, init: KeyboardEventInit & { keyCode?: number } = {}) => editorOf(composer).trigger('keydown', { key: 'Enter', keyCode: 13, ...init })
const sent = (composer: Composer) => (composer.emitted('send-message') ?? []).map(([payload]) => (payload as { text: string }).text)

beforeEach(() => {
  useBrowserRuntimeForTests()
  resetStorageForTests()
})

afterEach(() => {
  wrapper?.unmount()
  wrapper = null
  document.body.innerHTML = ''
})

describe('Enter in the composer', () => {
  it('in "Ctrl + Enter 发送 · Enter 换行" puts a line break at the caret right after a committed composition', async () => {
    const composer = mountComposer('Ctrl+Enter')
    await editorOf(composer).trigger('focus')
    await commit(composer, '第一行')
    await enter(composer)
    await commit(composer, '第二行')
    expect(composer.props('draft')).toBe('第一行\n第二行')
    await enter(composer, { ctrlKey: true })
    expect(sent(composer)).toEqual(['第一行\n第二行'])
  })

  it('in "Enter 发送" sends on the Enter pressed right after an input method committed its text', async () => {
    const composer = mountComposer('Enter')
    await editorOf(composer).trigger('focus')
    await commit(composer, '你好')
    await enter(composer)
    expect(sent(composer)).toEqual(['你好'])
  })

  it.each([
    ['Chromium marks the Enter that ends a composition', { isComposing: true }],
    ['WebKit sends that Enter after compositionend with keyCode 229', { keyCode: 229 }],
  ])('%s: it commits the text and sends nothing, in both modes', async (_name, init) => {
    for (const mode of ['Enter', 'Ctrl+Enter'] as const) {
      const composer = mountComposer(mode)
      await editorOf(composer).trigger('focus')
      await commit(composer, '你好')
      await enter(composer, init)
      expect(sent(composer)).toEqual([])
      expect(composer.props('draft')).toBe('你好')
      composer.unmount()
    }
  })
})

describe('the "/" quick phrases', () => {
  it('Escape closes the pop-up until the text changes', async () => {
    const composer = mountComposer('Enter')
    await editorOf(composer).trigger('focus')
    await type(composer, '/你好')
    await flushPromises()
    expect(composer.find('.slash-phrases').exists()).toBe(true)
    await editorOf(composer).trigger('keydown', { key: 'Escape' })
    expect(composer.find('.slash-phrases').exists()).toBe(false)
    await type(composer, '呀')
    expect(composer.find('.slash-phrases').exists()).toBe(true)
  })
})
