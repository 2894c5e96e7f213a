// The group mention picker: an "@" and what follows it before the caret opens it, the group's members
// are listed (all of them for a bare "@", a delayed search for "@text", only the latest answer counts),
// and a pick replaces the "@text" with a chip. It also puts a chip for a member named from elsewhere.
import { computed, reactive, watch, type Ref } from 'vue'
import { StorageKeys, storedText } from '@/core/storage'
import { toast } from '@/core/toast'
import { imService, type GroupMember } from '@/im'
import { collectMentions, mentionQueryBefore, readEditorText } from './editorModel'
import { buildCandidates, decidePick, dedupeMembers, MENTION_SEARCH_DELAY_MS, type MentionCandidate } from './mentionCandidates'
import type { ComposerEditor } from './useComposerEditor'

export interface MentionPickerOptions {
  editorEl: Ref<HTMLElement | null>
  editor: Pick<ComposerEditor, 'insertMentionChip' | 'emitDraft' | 'placeCaret'>
  conversation: () => { id: string; kind: 'c2c' | 'group' } | null
  /** Owner or administrator of the group: "@所有人" is offered. */
  canMentionAll: () => boolean
  /** Whether the picker must stay shut: the composer is locked or an input method is composing. */
  held: () => boolean
}

/** The first page of members a bare "@" lists, and the most a search returns. */
const MEMBER_PAGE = 50

export function useMentionPicker(options: MentionPickerOptions) {
  const { editorEl, editor } = options
  const picker = reactive({ open: false, query: '', highlight: 0, loading: false, reason: '', members: [] as GroupMember[] })
  let anchor: { node: Text; start: number; end: number } | null = null
  let searchSeq = 0
  let searchTimer: ReturnType<typeof setTimeout> | null = null

  const candidates = computed<MentionCandidate[]>(() =>
    buildCandidates(picker.members, { query: picker.query, selfUserId: storedText(StorageKeys.imUserId), canMentionAll: options.canMentionAll() }),
  )
  watch(
    () => candidates.value.length,
    (length) => {
      if (picker.highlight >= length) picker.highlight = 0
    },
  )

  function cancelSearch(): void {
    if (searchTimer) clearTimeout(searchTimer)
    searchTimer = null
  }

  function close(): void {
    picker.open = false
    anchor = null
    cancelSearch()
  }

  function groupId(): string {
    const conversation = options.conversation()
    return conversation?.kind === 'group' ? conversation.id.replace(/^GROUP/i, '') : ''
  }

  function search(query: string): void {
    const seq = ++searchSeq
    picker.loading = true
    const id = groupId()
    const run = async () => {
      try {
        if (!query) {
          const page = await imService.getGroupMemberList(id, MEMBER_PAGE, 0)
          if (seq === searchSeq) picker.members = dedupeMembers(page.list)
        } else {
          const result = await imService.searchGroupMembers(id, query, MEMBER_PAGE)
          if (seq === searchSeq) {
            picker.members = dedupeMembers(result.list)
            picker.reason = result.unavailableReason ?? ''
          }
        }
      } catch {
        if (seq === searchSeq) picker.members = []
      } finally {
        if (seq === searchSeq) picker.loading = false
      }
    }
    cancelSearch()
    if (!query) void run()
    else searchTimer = setTimeout(() => void run(), MENTION_SEARCH_DELAY_MS)
  }

  /** Opens, follows or closes the picker after the text or the caret changed. */
  function detect(): void {
    if (options.conversation()?.kind !== 'group' || options.held()) return close()
    const selection = document.getSelection()
    const root = editorEl.value
    if (!root || !selection || selection.rangeCount === 0 || !selection.isCollapsed) return close()
    const range = selection.getRangeAt(0)
    const node = range.startContainer
    if (node.nodeType !== 3 || !root.contains(node)) return close()
    const found = mentionQueryBefore((node.nodeValue ?? '').slice(0, range.startOffset))
    if (!found) return close()
    anchor = { node: node as Text, start: found.start, end: range.startOffset }
    if (!picker.open || picker.query !== found.query) {
      picker.query = found.query
      picker.highlight = 0
      picker.open = true
      search(found.query)
    }
  }

  function move(delta: 1 | -1): void {
    const length = candidates.value.length
    if (length) picker.highlight = (picker.highlight + (delta === 1 ? 1 : length - 1)) % length
  }

  function highlighted(): MentionCandidate | undefined {
    return candidates.value[picker.highlight]
  }

  /** The chip's label, or null after telling the user why the candidate cannot be added. */
  function labelFor(root: HTMLElement, candidate: MentionCandidate): string | null {
    const decision = decidePick(candidate, collectMentions(root))
    if (decision.ok) return decision.label
    toast.info(decision.notice)
    return null
  }

  function pick(candidate: MentionCandidate): void {
    const root = editorEl.value
    if (!root) return
    const label = labelFor(root, candidate)
    if (label === null) return close()
    const target = { userId: candidate.userId, label, all: candidate.all }
    const at = anchor
    if (at && at.node.isConnected && (at.node.nodeValue ?? '').slice(at.start, at.start + 1) === '@') {
      const range = document.createRange()
      range.setStart(at.node, at.start)
      range.setEnd(at.node, Math.min(at.end, (at.node.nodeValue ?? '').length))
      range.deleteContents()
      editor.insertMentionChip({ node: at.node, offset: at.start }, target)
    } else editor.insertMentionChip(null, target)
    close()
    editor.emitDraft()
    root.focus()
  }

  /** A mention from the message list or the profile pane: a chip at the end of the text. */
  function insertAtEnd(userId: string, name: string): void {
    const root = editorEl.value
    if (!root) return
    root.focus()
    editor.placeCaret(readEditorText(root).length)
    close()
    const candidate: MentionCandidate = { key: `user:${userId}`, userId, label: name.trim() || '群成员', subtitle: '', queryText: '', all: false }
    const label = labelFor(root, candidate)
    if (label === null) return
    editor.insertMentionChip(null, { userId, label, all: false })
    editor.emitDraft()
  }

  /** Forgets the members of the conversation left. */
  function reset(): void {
    close()
    picker.members = []
    picker.reason = ''
  }

  return { picker, candidates, close, detect, move, highlighted, pick, insertAtEnd, reset, dispose: cancelSearch }
}
