// Background loading of the conversations' latest messages, so that opening one shows it at once:
// the first few during start-up (the start-up card counts them), then every row not yet loaded,
// two at a time, again whenever the list changes.

import type { StartupProgress } from '@/core/homeChat'
import type { ChatCore } from './chatCore'
import type { ConversationListing } from './conversationListing'
import type { MessageLoading } from './messageLoading'
import { mergeMessages } from './messageCaches'

const STARTUP_PREFETCH = 5
const PREFETCH_WORKERS = 2

export function createPrefetch(core: ChatCore, listing: ConversationListing, loading: MessageLoading) {
  const { rows, view, shown, entryOf } = core
  let prefetchTimer: ReturnType<typeof setTimeout> | null = null
  let prefetchRunning = false
  let prefetchAgain = false
  let startupPrefetchStarted = false
  let pendingStartup: (() => void) | null = null
  let syncCompleted: (() => void) | null = null

  function prefetchCandidates(): string[] {
    const ids: string[] = []
    const want = (id: string): void => {
      const entry = entryOf(id)
      if (id && !(entry.initialized && entry.sdkSynced) && !ids.includes(id)) ids.push(id)
    }
    if (view.openId) want(view.openId)
    for (const row of rows.value) want(row.id)
    return ids
  }

  async function prefetchOne(id: string): Promise<void> {
    const before = entryOf(id)
    const page = await loading.loadLatestPage(id).catch(() => null)
    if (!page?.ok) return
    const entry = entryOf(id)
    if (entry.initialized && entry.sdkSynced && !before.sdkSynced && entry !== before) return
    const messages = entry.initialized ? mergeMessages(page.list, entry.messages, 'append') : page.list
    core.writeEntry(id, { messages, nextCursor: page.nextCursor, finished: page.finished, initialized: true, sdkSynced: true })
    if (id === view.openId && !shown.loadingMessages) core.showOpen()
  }

  async function runPrefetch(ids: string[], onDone?: (done: number) => void): Promise<void> {
    let next = 0
    let done = 0
    const worker = async (): Promise<void> => {
      while (next < ids.length) {
        const id = ids[next++]
        await prefetchOne(id).catch(() => undefined)
        done += 1
        onDone?.(done)
      }
    }
    await Promise.all(Array.from({ length: Math.min(PREFETCH_WORKERS, ids.length) }, worker))
  }

  function armPrefetch(delayMs = 220): void {
    if (view.phase !== 'ready') return
    if (prefetchRunning) {
      prefetchAgain = true
      return
    }
    if (prefetchTimer) clearTimeout(prefetchTimer)
    prefetchTimer = setTimeout(
      () => {
        prefetchTimer = null
        void backgroundPrefetch()
      },
      Math.max(80, delayMs),
    )
  }

  async function backgroundPrefetch(): Promise<void> {
    prefetchRunning = true
    try {
      do {
        prefetchAgain = false
        await runPrefetch(prefetchCandidates())
      } while (prefetchAgain)
    } finally {
      prefetchRunning = false
    }
  }

  async function runStartup(progress: StartupProgress): Promise<void> {
    view.phase = 'list'
    startupPrefetchStarted = false
    await listing.loadFirstPage()
    const startPrefetch = async (): Promise<void> => {
      if (startupPrefetchStarted) return
      startupPrefetchStarted = true
      pendingStartup = null
      const ids = prefetchCandidates().slice(0, STARTUP_PREFETCH)
      view.phase = 'messages'
      progress.onMessagesPhase(ids.length)
      await runPrefetch(ids, (done) => progress.onProgress(done))
    }
    if (rows.value.length > 0) {
      await startPrefetch()
    } else {
      // With no rows yet the card stays until the service's list arrives (or its sync completes).
      await new Promise<void>((resolve) => {
        pendingStartup = () => {
          void startPrefetch().finally(resolve)
        }
        syncCompleted = () => {
          pendingStartup = null
          syncCompleted = null
          resolve()
        }
      })
    }
    view.phase = 'ready'
    armPrefetch(80)
  }

  function rowsArrivedDuringStartup(): void {
    if (!startupPrefetchStarted && pendingStartup) pendingStartup()
  }

  function onConversationSyncCompleted(): void {
    if (syncCompleted && !startupPrefetchStarted) {
      syncCompleted()
      listing.scheduleConversationRefresh(80)
    }
  }

  function reset(): void {
    if (prefetchTimer) clearTimeout(prefetchTimer)
    prefetchTimer = null
    prefetchRunning = false
    prefetchAgain = false
    startupPrefetchStarted = false
    pendingStartup = null
    syncCompleted = null
  }

  return { armPrefetch, runStartup, rowsArrivedDuringStartup, onConversationSyncCompleted, reset }
}
