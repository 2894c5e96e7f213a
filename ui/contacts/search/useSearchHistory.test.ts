import { ref } from 'vue'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { resetStorageForTests, storage, StorageKeys } from '@/core/storage'
import { HISTORY_SAVE_MS } from './searchRules'
import { useSearchHistory } from './useSearchHistory'

function setUp(conversationMode = false) {
  const keyword = ref('')
  const open = ref(true)
  const history = useSearchHistory({ open: () => open.value, keyword: () => keyword.value, conversationMode: () => conversationMode, scope: () => 'users' })
  return { history, keyword, open }
}

beforeEach(() => {
  vi.useFakeTimers()
  resetStorageForTests()
  localStorage.clear()
  storage.set(StorageKeys.activeUserId, 'me')
})

afterEach(() => vi.useRealTimers())

describe('the search history', () => {
  it('keeps a keyword that stood unchanged for the pause, not the ones typed through', () => {
    const { history, keyword } = setUp()
    for (const word of ['a', 'ab ']) {
      keyword.value = word
      history.saveWhenSettled()
      vi.advanceTimersByTime(HISTORY_SAVE_MS / 2)
    }
    vi.advanceTimersByTime(HISTORY_SAVE_MS)
    expect(history.history.value).toEqual(['ab'])
  })

  it('keeps nothing once the dialog closed before the pause ended', () => {
    const { history, keyword, open } = setUp()
    keyword.value = 'abc'
    history.saveWhenSettled()
    open.value = false
    vi.advanceTimersByTime(HISTORY_SAVE_MS)
    history.load()
    expect(history.history.value).toEqual([])
  })

  it('searching one conversation keeps no history', () => {
    const { history } = setUp(true)
    history.save('abc')
    history.load()
    expect(history.history.value).toEqual([])
  })
})
