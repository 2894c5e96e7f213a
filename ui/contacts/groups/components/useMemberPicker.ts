// A multiple-choice picker of group members for the management dialog: it lists its candidates, filters
// them by name as the user types and, 220 ms after the typing stops, asks the chat service's member
// search (whose hits pass the same candidate rule). Where that search is not available it keeps
// filtering locally and says why. An answer for an older query or a closed picker is dropped.
import { computed, onScopeDispose, reactive, watch } from 'vue'
import { imService, type GroupMember } from '@/im'
import { memberSearchName } from '../groupRules'
import { completeMembers } from '../groupMembers'

const SEARCH_DELAY_MS = 220

export interface MemberPickerOptions {
  groupId: () => string
  /** The members the picker offers. */
  candidates: () => GroupMember[]
  /** Whether a member found by the service's search may be picked. */
  accepts: (member: GroupMember) => boolean
  remarks: () => Map<string, string>
  /** What the empty list says when no search explains it. */
  emptyText: string
}

export function useMemberPicker(options: MemberPickerOptions) {
  const state = reactive({ open: false, query: '', selected: [] as string[], searching: false, hits: null as GroupMember[] | null, message: '', local: false })
  let timer: ReturnType<typeof setTimeout> | null = null
  let request = 0

  const matches = (member: GroupMember, lower: string) => memberSearchName(member, options.remarks()).toLowerCase().includes(lower)

  const rows = computed(() => {
    const word = state.query.trim().toLowerCase()
    if (!word) return options.candidates()
    if (state.local || state.hits === null) return options.candidates().filter((member) => matches(member, word))
    return state.hits
  })

  const emptyText = computed(() => {
    if (state.searching) return '搜索中...'
    if (state.query.trim() && state.message) return state.message
    return options.emptyText
  })

  function close(): void {
    if (timer) clearTimeout(timer)
    timer = null
    request += 1
    Object.assign(state, { open: false, query: '', selected: [], searching: false, hits: null, message: '', local: false })
  }

  /** Opens the picker afresh, with nothing chosen. */
  function show(): void {
    close()
    state.open = true
  }

  async function search(): Promise<void> {
    const word = state.query.trim()
    if (!word || state.local) return
    const mine = ++request
    state.searching = true
    try {
      const answer = await imService.searchGroupMembers(options.groupId(), word, 100, '')
      if (mine !== request) return
      if (!answer.cloudEnabled) {
        state.local = true
        state.message = answer.unavailableReason || '成员搜索失败'
        return
      }
      const completed = await completeMembers(answer.list)
      if (mine !== request) return
      const lower = word.toLowerCase()
      state.hits = completed.filter((member) => options.accepts(member) && matches(member, lower))
      state.message = answer.unavailableReason
    } finally {
      if (mine === request) state.searching = false
    }
  }

  watch(
    () => state.query,
    (query) => {
      if (timer) clearTimeout(timer)
      timer = null
      state.hits = null
      if (!state.local) state.message = ''
      if (query.trim()) timer = setTimeout(() => void search(), SEARCH_DELAY_MS)
    },
  )

  function toggle(userId: string): void {
    const at = state.selected.indexOf(userId)
    if (at >= 0) state.selected.splice(at, 1)
    else state.selected.push(userId)
  }

  onScopeDispose(close)

  return reactive({ state, rows, emptyText, candidates: computed(() => options.candidates()), close, show, toggle })
}
