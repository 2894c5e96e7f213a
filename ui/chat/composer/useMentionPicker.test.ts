import { effectScope, ref } from 'vue'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { resetStorageForTests } from '@/core/storage'
import { resetToastsForTests, toast } from '@/core/toast'
import { MENTION_SEARCH_DELAY_MS } from './mentionCandidates'
import { useComposerEditor } from './useComposerEditor'

const im = vi.hoisted(() => ({
  getGroupMemberList: vi.fn(),
  searchGroupMembers: vi.fn(),
}))
vi.mock('@/im', async (original) => ({ ...(await original<typeof import('@/im')>()), imService: im }))

const { useMentionPicker } = await import('./useMentionPicker')

const member = (userID: string, nick: string) => ({ userID, nick, nameCard: '' })

function setUp(kind: 'group' | 'c2c' = 'group') {
  const root = document.createElement('div')
  root.contentEditable = 'true'
  document.body.append(root)
  const editorEl = ref<HTMLElement | null>(root)
  const drafts: string[] = []
  const scope = effectScope()
  const { editor, mentions } = scope.run(() => {
    const editor = useComposerEditor({ editorEl, focused: ref(true), draft: () => '', onChange: (text) => drafts.push(text) })
    const mentions = useMentionPicker({ editorEl, editor, conversation: () => ({ id: 'GROUPg-1', kind }), canMentionAll: () => false, held: () => false })
    return { editor, mentions }
  })!
  /** Types the text as one text node with the caret at its end, then asks the picker to look. */
  const typeText = (value: string) => {
    root.replaceChildren(document.createTextNode(value))
    const range = document.createRange()
    range.setStart(root.firstChild!, value.length)
    document.getSelection()!.removeAllRanges()
    document.getSelection()!.addRange(range)
    editor.emitDraft()
    mentions.detect()
  }
  return { root, editor, mentions, drafts, typeText, stop: () => scope.stop() }
}

beforeEach(() => {
  vi.useFakeTimers()
  resetStorageForTests()
  resetToastsForTests()
  im.getGroupMemberList.mockReset().mockResolvedValue({ list: [member('u-1', 'Lee'), member('u-2', 'Mia')] })
  im.searchGroupMembers.mockReset()
})

afterEach(() => {
  vi.useRealTimers()
  document.body.innerHTML = ''
})

describe('the mention picker', () => {
  it('lists the group’s members at once for a bare "@", without the GROUP prefix in the group id', async () => {
    const { mentions, typeText } = setUp()
    typeText('hi @')
    expect(mentions.picker.open).toBe(true)
    await vi.waitFor(() => expect(mentions.candidates.value.map((c) => c.label)).toEqual(['Lee', 'Mia']))
    expect(im.getGroupMemberList).toHaveBeenCalledWith('g-1', 50, 0)
  })

  it('searches after the pause for "@text", and only the latest answer counts', async () => {
    let answerFirst: (value: unknown) => void = () => {}
    im.searchGroupMembers
      .mockImplementationOnce(() => new Promise((resolve) => (answerFirst = resolve)))
      .mockResolvedValueOnce({ list: [member('u-2', 'Mia')], unavailableReason: '' })
    const { mentions, typeText } = setUp()
    typeText('@L')
    expect(im.searchGroupMembers).not.toHaveBeenCalled()
    await vi.advanceTimersByTimeAsync(MENTION_SEARCH_DELAY_MS)
    typeText('@Mi')
    await vi.advanceTimersByTimeAsync(MENTION_SEARCH_DELAY_MS)
    answerFirst({ list: [member('u-1', 'Lee')], unavailableReason: '' })
    await vi.advanceTimersByTimeAsync(0)
    expect(mentions.candidates.value.map((c) => c.userId)).toEqual(['u-2'])
    expect(mentions.picker.loading).toBe(false)
  })

  it('a search typed away before its pause never runs', async () => {
    const { mentions, typeText } = setUp()
    typeText('@L')
    typeText('@L ')
    expect(mentions.picker.open).toBe(false)
    await vi.advanceTimersByTimeAsync(MENTION_SEARCH_DELAY_MS * 2)
    expect(im.searchGroupMembers).not.toHaveBeenCalled()
  })

  it('stays shut outside a group', () => {
    const { mentions, typeText } = setUp('c2c')
    typeText('@')
    expect(mentions.picker.open).toBe(false)
  })

  it('a pick replaces "@text" with the member’s chip and a space, and reports the new draft', async () => {
    im.searchGroupMembers.mockResolvedValue({ list: [member('u-1', 'Lee')] })
    const { mentions, typeText, drafts, root } = setUp()
    typeText('hi @Le')
    await vi.advanceTimersByTimeAsync(MENTION_SEARCH_DELAY_MS)
    mentions.pick(mentions.highlighted()!)
    expect(drafts.at(-1)).toBe('hi @Lee ')
    expect(root.querySelector('[data-mention-text]')?.textContent).toBe('@Lee')
    expect(mentions.picker.open).toBe(false)
  })

  it('a member already mentioned is not added twice, with a notice', async () => {
    const info = vi.spyOn(toast, 'info')
    const { mentions, typeText, root } = setUp()
    typeText('@')
    await vi.waitFor(() => expect(mentions.candidates.value).toHaveLength(2))
    mentions.pick(mentions.candidates.value[0])
    mentions.insertAtEnd('u-1', 'Lee')
    expect(root.querySelectorAll('[data-mention-text]')).toHaveLength(1)
    expect(info).toHaveBeenCalledWith('已添加该提醒')
  })

  it('the highlight wraps both ways', async () => {
    const { mentions, typeText } = setUp()
    typeText('@')
    await vi.waitFor(() => expect(mentions.candidates.value).toHaveLength(2))
    mentions.move(-1)
    expect(mentions.highlighted()?.label).toBe('Mia')
    mentions.move(1)
    expect(mentions.highlighted()?.label).toBe('Lee')
  })
})
