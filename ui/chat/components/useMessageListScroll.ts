// The scrolling of the open conversation's message column: it keeps the view at the newest message
// while the reader is there, asks one older page per arrival at the top, opens a conversation at its
// newest message (and settles there while late rows are measured, unless the reader moves), counts the
// messages that come in while the reader is up in the history, follows size changes, and brings a
// focused message into view by its index, also when its row is not rendered yet.
import { useOverlayScrollbars } from 'overlayscrollbars-vue'
import type { Virtualizer } from 'virtua/vue'
import { nextTick, onBeforeUnmount, onMounted, reactive, ref, watch, type Ref, type ShallowRef } from 'vue'
import type { ChatMessage } from '@/im'
import { centredScrollTop, incomingAfter, isOlderPagePrepended } from './messageListRules'

/** What the scrolling reads of the list's props. */
export interface MessageListScrollProps {
  readonly messages: ChatMessage[]
  readonly loadingMessages?: boolean
  readonly loadingMoreMessages?: boolean
  readonly loadMoreFailed?: boolean
  readonly messageHistoryFinished?: boolean
  readonly searchJumpLocating?: boolean
  readonly focusedMessageId?: string
  readonly groupSidebarOpen?: boolean
}

export interface MessageListScrollOptions {
  conversationId: Readonly<Ref<string>>
  /** The element the scrollbars are drawn over, and the scrolled viewport inside it. */
  hostEl: Readonly<Ref<HTMLElement | null>>
  viewportEl: Readonly<Ref<HTMLElement | null>>
  virtualizer: Readonly<ShallowRef<InstanceType<typeof Virtualizer> | null>>
  /** Asks the next older page. */
  onLoadOlder: () => void
  /** Closes the list's context menu: scrolling and opening a conversation do. */
  closeMenu: () => void
}

const STICK_PX = 72
const TOP_LOAD_PX = 48

function nextFrame(): Promise<void> {
  return new Promise((resolve) => {
    let done = false
    const finish = (): void => {
      if (!done) {
        done = true
        resolve()
      }
    }
    if (typeof requestAnimationFrame === 'function') requestAnimationFrame(finish)
    setTimeout(finish, 120)
  })
}

export function useMessageListScroll(props: MessageListScrollProps, options: MessageListScrollOptions) {
  const { conversationId, hostEl, viewportEl, virtualizer } = options

  const [initializeScrollbars, scrollbars] = useOverlayScrollbars({
    options: {
      scrollbars: { theme: 'os-theme-dark bv-message-scrollbars', autoHide: 'leave', autoHideDelay: 700, dragScroll: true, clickScroll: false },
      overflow: { x: 'hidden' },
      // The virtual list changes the rows in the page on every scrolled frame; re-measuring the
      // scrollbars for each of those changes costs more than the frame. Size changes still update them,
      // a little later.
      update: { ignoreMutation: () => true, debounce: { mutation: [120, 400], resize: [60, 240], event: [33, 99], env: [33, 99] } },
    },
  })

  const scroll = reactive({
    shouldAutoStickToBottom: true,
    showNewMessagePrompt: false,
    pendingIncomingMessageCount: 0,
    initialScrollPending: false,
  })

  // One older page per arrival at the top: once a page is asked, the next waits until the view has been
  // below the top zone again. The page put in front moves the view down by its height (the top row keeps
  // its place), but that move can come frames after the page itself, so time alone cannot re-arm it.
  let topArmed = true

  // Shift mode keeps the scroll position measured from the end while older messages are put in front.
  const shift = ref(false)
  watch(
    () => props.messages,
    (next, prev) => {
      shift.value = isOlderPagePrepended(prev ?? [], next)
    },
    { flush: 'sync' },
  )

  function distanceFromBottom(): number {
    const el = viewportEl.value
    if (!el) return 0
    return el.scrollHeight - el.scrollTop - el.clientHeight
  }

  function updateScrollbars(): void {
    scrollbars()?.update()
  }

  // What the reader does to the view: the wheel, a touch, a scroll key or the scroll bar. A scroll to the
  // newest message that waits for frames gives way to a reader who moves the view in the meantime.
  let readerMoves = 0
  const SCROLL_KEYS = new Set(['ArrowUp', 'ArrowDown', 'PageUp', 'PageDown', 'Home', 'End', ' '])

  function onReaderMove(): void {
    readerMoves += 1
  }

  function onReaderKey(event: KeyboardEvent): void {
    if (SCROLL_KEYS.has(event.key)) onReaderMove()
  }

  function onReaderPointer(event: PointerEvent): void {
    if (event.target instanceof Element && event.target.closest('.os-scrollbar')) onReaderMove()
  }

  /** Brings the newest message into view; false when the reader moved the view before it got there. */
  async function scrollToBottom(behavior: 'auto' | 'smooth' = 'auto'): Promise<boolean> {
    const moves = readerMoves
    await nextTick()
    updateScrollbars()
    await nextFrame()
    const el = viewportEl.value
    const last = props.messages.length - 1
    if (!el || readerMoves !== moves) return false
    if (behavior === 'smooth') {
      if (last >= 0) virtualizer.value?.scrollToIndex(last, { align: 'end', smooth: true })
      return true
    }
    // Straight to the end of the rows, not through the virtual list's index scroll: that one keeps
    // correcting itself while rows are measured and would pull back a reader who turns the wheel in the
    // meantime. Rows measured later are followed by the size watch below, which gives way to the reader.
    el.scrollTop = el.scrollHeight
    await nextFrame()
    if (readerMoves !== moves) return false
    el.scrollTop = el.scrollHeight
    return true
  }

  /** The view is at the newest message: it follows the next ones, and the new-message prompt goes. */
  function followNewest(): void {
    scroll.shouldAutoStickToBottom = true
    scroll.showNewMessagePrompt = false
    scroll.pendingIncomingMessageCount = 0
  }

  async function jumpToLatestMessages(behavior: 'auto' | 'smooth' = 'smooth'): Promise<void> {
    if (props.searchJumpLocating || props.focusedMessageId) return
    if (await scrollToBottom(behavior)) followNewest()
  }

  // The scroll event comes right after the virtual list has put new rows in the page; reading the
  // scroll geometry there would lay them out a second time in the same frame. The bookkeeping reads it
  // once per frame instead, when the frame lays the page out anyway.
  let scrollFrame = 0

  function onScroll(): void {
    options.closeMenu()
    if (scrollFrame) return
    if (typeof requestAnimationFrame !== 'function') {
      updateScrollState()
      return
    }
    scrollFrame = requestAnimationFrame(() => {
      scrollFrame = 0
      updateScrollState()
    })
  }

  // The list leaves the newest message only when the reader scrolls up: rows measured after they are
  // drawn (pictures, cards, players) make it taller below a reader at the bottom without a scroll.
  let lastScrollTop = 0

  function updateScrollState(): void {
    const el = viewportEl.value
    if (!el) return
    const nearBottom = distanceFromBottom() <= STICK_PX
    const movedUp = el.scrollTop < lastScrollTop - 1
    lastScrollTop = el.scrollTop
    if (el.scrollTop > TOP_LOAD_PX) topArmed = true
    if (nearBottom) scroll.shouldAutoStickToBottom = true
    else if (movedUp && scroll.shouldAutoStickToBottom) scroll.shouldAutoStickToBottom = false
    if (nearBottom && (scroll.showNewMessagePrompt || scroll.pendingIncomingMessageCount)) {
      scroll.showNewMessagePrompt = false
      scroll.pendingIncomingMessageCount = 0
    }
    if (
      el.scrollTop <= TOP_LOAD_PX &&
      !scroll.initialScrollPending &&
      !props.loadingMessages &&
      !props.loadingMoreMessages &&
      !props.loadMoreFailed &&
      !props.messageHistoryFinished &&
      props.messages.length > 0 &&
      topArmed
    ) {
      topArmed = false
      options.onLoadOlder()
    }
  }

  // ---- Opening a conversation ----

  let initialToken = 0
  let markMounted: () => void = () => {}
  const mounted = new Promise<void>((resolve) => (markMounted = resolve))

  async function runInitialScroll(): Promise<void> {
    const token = ++initialToken
    if (!conversationId.value) {
      scroll.initialScrollPending = false
      return
    }
    if (props.messages.length === 0) {
      if (!props.loadingMessages) scroll.initialScrollPending = false
      return
    }
    // Opening runs while the list is being set up; waiting for the mount (not a whole frame) lets the
    // first painted frame already show the newest rows instead of the oldest ones.
    for (let attempt = 0; attempt < 12 && !viewportEl.value; attempt += 1) await Promise.race([mounted, nextFrame()])
    const el = viewportEl.value
    if (!el || token !== initialToken) return
    await nextTick()
    el.scrollTop = el.scrollHeight
    const moves = readerMoves
    await nextFrame()
    if (token !== initialToken) return
    if (readerMoves === moves) el.scrollTop = el.scrollHeight
    scroll.initialScrollPending = false
  }

  // Rows measured in the first frames after opening can leave the view short of the newest message; the
  // settling brings it back there unless the reader has moved the view since the conversation opened.
  let readerMovesAtOpen = 0

  function settleAfterOpen(): void {
    const id = conversationId.value
    const check = (): void => {
      if (id !== conversationId.value || readerMoves !== readerMovesAtOpen || scroll.initialScrollPending || props.loadingMessages || props.messages.length === 0) return
      if (!props.searchJumpLocating && !props.focusedMessageId) void jumpToLatestMessages('auto')
    }
    void nextFrame()
      .then(nextFrame)
      .then(check)
    setTimeout(check, 90)
  }

  watch(
    conversationId,
    () => {
      options.closeMenu()
      topArmed = true
      readerMovesAtOpen = readerMoves
      followNewest()
      scroll.initialScrollPending = Boolean(conversationId.value)
      void runInitialScroll()
      settleAfterOpen()
    },
    { immediate: true },
  )

  watch(
    () => props.loadingMessages,
    (loading, was) => {
      if (loading || !was) return
      if (scroll.initialScrollPending) void runInitialScroll()
      settleAfterOpen()
    },
  )

  // ---- New messages ----

  watch(
    () => props.messages,
    (next, prev) => {
      const before = prev ?? []
      const lastId = next[next.length - 1]?.messageID ?? ''
      const prevLastId = before[before.length - 1]?.messageID ?? ''
      if (scroll.initialScrollPending && next.length > 0 && before.length === 0) {
        void runInitialScroll()
        return
      }
      if (!lastId || lastId === prevLastId || props.loadingMoreMessages || props.searchJumpLocating || before.length === 0) return
      const newest = next[next.length - 1]
      if (newest.isSelf) {
        void jumpToLatestMessages('smooth')
        return
      }
      if (scroll.shouldAutoStickToBottom || distanceFromBottom() <= STICK_PX) {
        void scrollToBottom('smooth')
        return
      }
      scroll.pendingIncomingMessageCount += incomingAfter(next, prevLastId)
      scroll.showNewMessagePrompt = true
    },
  )

  // ---- Size changes ----

  let resizeObserver: ResizeObserver | null = null
  let contentObserver: ResizeObserver | null = null
  let lastSidebar = props.groupSidebarOpen

  function onResize(): void {
    if (scroll.initialScrollPending) {
      void runInitialScroll()
      return
    }
    // A reader's scroll whose frame has not come yet still counts: the view stays where they moved it.
    updateScrollState()
    if (scroll.shouldAutoStickToBottom && !props.searchJumpLocating && viewportEl.value) viewportEl.value.scrollTop = viewportEl.value.scrollHeight
  }

  // Checked once in the next frame, with that frame's layout, rather than in the observer's callback
  // while the virtual list is still placing its measured rows.
  let contentFrame = 0

  function onContentResize(): void {
    if (contentFrame || !scroll.shouldAutoStickToBottom || typeof requestAnimationFrame !== 'function') return
    contentFrame = requestAnimationFrame(() => {
      contentFrame = 0
      if (scroll.initialScrollPending || props.searchJumpLocating || props.focusedMessageId) return
      // This frame may come before the one that takes in a reader's scroll up: read it here first.
      updateScrollState()
      if (!scroll.shouldAutoStickToBottom) return
      const el = viewportEl.value
      if (el && distanceFromBottom() > 1) el.scrollTop = el.scrollHeight
    })
  }

  // The list's rows container is the viewport's first child while there are messages (the tail follows it).
  watch(virtualizer, (list) => {
    contentObserver?.disconnect()
    const content = list ? viewportEl.value?.firstElementChild : null
    if (!content || content.classList.contains('message-list__tail') || typeof ResizeObserver === 'undefined') return
    contentObserver ??= new ResizeObserver(onContentResize)
    contentObserver.observe(content)
  })

  watch(
    () => props.groupSidebarOpen,
    (open) => {
      if (open === lastSidebar) return
      lastSidebar = open
      if (scroll.shouldAutoStickToBottom || distanceFromBottom() <= 96) void scrollToBottom('auto')
    },
  )

  let focusToken = 0

  function rowElementOf(id: string): HTMLElement | null {
    const el = viewportEl.value
    if (!el) return null
    const escaped = typeof CSS !== 'undefined' && CSS.escape ? CSS.escape(id) : id.replace(/["\\]/g, '\\$&')
    return el.querySelector<HTMLElement>(`[data-message-id="${escaped}"]`)
  }

  function centredTop(row: HTMLElement, el: HTMLElement): number {
    const rowTop = row.getBoundingClientRect().top - el.getBoundingClientRect().top + el.scrollTop
    return centredScrollTop(rowTop, row.offsetHeight, el.clientHeight)
  }

  /** Brings a message into view by its index, measures its row, and corrects the position. */
  async function scrollToMessage(id: string, behavior: 'auto' | 'smooth' = 'auto'): Promise<boolean> {
    const token = ++focusToken
    const index = props.messages.findIndex((message) => message.messageID === id)
    if (index < 0) return false
    for (let attempt = 0; attempt < 24; attempt += 1) {
      await nextTick()
      updateScrollbars()
      if (attempt === 0 || !rowElementOf(id)) virtualizer.value?.scrollToIndex(index, { align: 'center' })
      await nextFrame()
      if (token !== focusToken) return false
      const el = viewportEl.value
      const row = rowElementOf(id)
      if (!el || !row) continue
      el.scrollTo({ top: centredTop(row, el), behavior })
      if (behavior === 'auto') {
        await nextFrame()
        for (let correction = 0; correction < 3; correction += 1) {
          const again = rowElementOf(id)
          if (!again) break
          const target = centredTop(again, el)
          if (Math.abs(target - el.scrollTop) < 4) break
          el.scrollTop = target
          await nextFrame()
        }
      }
      scroll.shouldAutoStickToBottom = false
      scroll.showNewMessagePrompt = false
      scroll.pendingIncomingMessageCount = 0
      return true
    }
    return false
  }

  watch(
    () => [props.focusedMessageId, props.messages, conversationId.value] as const,
    ([id], [prevId]) => {
      if (id && (id !== prevId || props.messages.length > 0)) void scrollToMessage(id)
    },
  )

  onMounted(() => {
    if (hostEl.value && viewportEl.value) initializeScrollbars({ target: hostEl.value, elements: { viewport: viewportEl.value } })
    if (typeof ResizeObserver !== 'undefined' && viewportEl.value) {
      resizeObserver = new ResizeObserver(onResize)
      resizeObserver.observe(viewportEl.value)
    }
    markMounted()
  })

  onBeforeUnmount(() => {
    resizeObserver?.disconnect()
    contentObserver?.disconnect()
    if (scrollFrame) cancelAnimationFrame(scrollFrame)
    if (contentFrame) cancelAnimationFrame(contentFrame)
    initialToken += 1
    focusToken += 1
  })

  return { scroll, shift, onScroll, onReaderMove, onReaderKey, onReaderPointer, scrollToBottom, scrollToMessage, jumpToLatestMessages, followNewest }
}
