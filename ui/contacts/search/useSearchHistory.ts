// The search dialog's history, one list per tab: a keyword joins it when the user presses Enter, opens
// a result, or lets it stand for a while. Searching one conversation's chat records keeps no history.
import { shallowRef } from 'vue'
import { searchHistoryStore } from '@/core/searchHistoryStore'
import { HISTORY_SAVE_MS, type SearchScope } from './searchRules'

export interface SearchHistoryOptions {
  open: () => boolean
  keyword: () => string
  conversationMode: () => boolean
  scope: () => SearchScope
}

export function useSearchHistory(options: SearchHistoryOptions) {
  const history = shallowRef<string[]>([])
  let timer: ReturnType<typeof setTimeout> | null = null

  function load(): void {
    history.value = options.conversationMode() ? [] : searchHistoryStore.load(options.scope())
  }

  function save(text: string): void {
    const word = text.trim()
    if (!word || options.conversationMode()) return
    history.value = searchHistoryStore.add(options.scope(), word)
  }

  /** Saves the keyword once it has stood unchanged for a while in the open dialog. */
  function saveWhenSettled(): void {
    if (timer) clearTimeout(timer)
    const word = options.keyword().trim()
    timer = setTimeout(() => {
      if (options.open() && word && options.keyword().trim() === word) save(word)
    }, HISTORY_SAVE_MS)
  }

  function remove(word: string): void {
    history.value = searchHistoryStore.remove(options.scope(), word)
  }

  function clear(): void {
    searchHistoryStore.clear(options.scope())
    history.value = []
  }

  function dispose(): void {
    if (timer) clearTimeout(timer)
  }

  return { history, load, save, saveWhenSettled, remove, clear, dispose }
}
