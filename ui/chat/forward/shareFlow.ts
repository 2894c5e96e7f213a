// Putting existing content into other chats: forwarding a message, forwarding a saved favourite,
// sharing a provider's card and sharing a community moment. One picker serves all four; this module
// holds its state, builds its target lists and, on confirmation, sends one chat message per item and
// target, one after the other. Every created message goes into its target's cached list at once, the
// sent one replaces it, and a failed one stays there marked failed, so the target shows what happened
// when it is opened.
import { reactive, shallowRef } from 'vue'
import type { ChatMessage, FavoriteRecord as SendableFavorite, GiftSendInput, SendTarget, UserCardSendInput } from '@/im'
import {
  contactTargets,
  groupTargets,
  messageOutcome,
  modeTexts,
  recentTargets,
  searchContactTargets,
  type ForwardCardMode,
  type ForwardTarget,
  type FriendSource,
  type GroupSource,
  type RecentSource,
} from './forwardTargets'

/** A saved favourite as the favourites pane holds it: its id and what the chat service sends. */
export interface FavoriteRecord extends SendableFavorite {
  id: string
}

export interface ShareOps {
  forwardChatMessage(message: ChatMessage, target: SendTarget, options: { onCreated?: (m: ChatMessage) => void }): Promise<ChatMessage>
  sendFavoriteMessage(favorite: FavoriteRecord, target: SendTarget, options: { needReadReceipt?: boolean; onCreated?: (m: ChatMessage) => void }): Promise<ChatMessage>
  sendGiftMessage(input: GiftSendInput): Promise<ChatMessage>
  sendUserCardMessage(input: UserCardSendInput): Promise<ChatMessage>
}

export interface ShareNotify {
  success(text: string): void
  error(text: string): void
  info(text: string): void
  warning(text: string): void
}

export interface MomentCard {
  data: string
  summary: string
}

export interface ShareFlowDeps {
  ops: () => ShareOps
  /** Puts a created or sent message into the target's cached list (replacing one with the same id). */
  upsertMessage(conversationId: string, message: ChatMessage): void
  markFailed(conversationId: string, messageId: string): void
  refreshListSoon(delayMs: number): void
  needReadReceipt(target: ForwardTarget): boolean
  canForward(message: ChatMessage): boolean
  rows(): readonly RecentSource[]
  friends(): readonly FriendSource[]
  groups(): Promise<readonly GroupSource[]>
  openConversationTitle(): string
  /** The moment's share card with its game, when it names one. */
  momentCard(moment: ShareMoment): Promise<MomentCard>
  notify: ShareNotify
}

export interface ShareMoment {
  id: string
  [key: string]: unknown
}

export interface ProviderCard {
  userId: string
  nickname: string
  avatar?: string
  bio?: string
  provider?: UserCardSendInput['payload']['provider']
}

const errorText = (error: unknown) => (error instanceof Error ? error.message.trim() : typeof error === 'string' ? error.trim() : '')

export function createShareFlow(deps: ShareFlowDeps) {
  const state = reactive({
    open: false,
    mode: 'message' as ForwardCardMode,
    title: '',
    subtitle: '选择发送对象',
    confirmText: '',
    sending: false,
    recent: [] as ForwardTarget[],
    contacts: [] as ForwardTarget[],
    searched: [] as ForwardTarget[],
    groups: [] as ForwardTarget[],
  })
  const messages = shallowRef<ChatMessage[]>([])
  const favorites = shallowRef<FavoriteRecord[]>([])
  const provider = shallowRef<ProviderCard | null>(null)
  const moment = shallowRef<ShareMoment | null>(null)
  let groupsLoad = 0

  function clearItems(): void {
    messages.value = []
    favorites.value = []
    provider.value = null
    moment.value = null
    state.searched = []
  }

  function show(mode: ForwardCardMode): void {
    state.mode = mode
    const texts = modeTexts(mode, {
      conversationTitle: deps.openConversationTitle(),
      favoriteCount: favorites.value.length,
      providerName: provider.value?.nickname ?? '',
    })
    state.title = texts.title
    state.confirmText = texts.confirmText
    state.recent = recentTargets(deps.rows())
    state.contacts = contactTargets(deps.friends())
    state.searched = []
    state.open = true
    const load = ++groupsLoad
    void deps
      .groups()
      .then((groups) => {
        if (load === groupsLoad && state.open) state.groups = groupTargets(groups)
      })
      .catch(() => {})
  }

  function openMessage(message: ChatMessage): void {
    if (!message?.messageID || state.sending) return
    clearItems()
    messages.value = [message]
    show('message')
  }

  function openFavorite(favorite: FavoriteRecord): void {
    if (!favorite || !String(favorite.id ?? '').trim() || state.sending) return
    clearItems()
    favorites.value = [favorite]
    show('favorite')
  }

  function openProvider(card: ProviderCard): void {
    if (!card || state.sending) return
    clearItems()
    provider.value = card
    show('provider')
  }

  function openMoment(item: ShareMoment): void {
    if (!item || !String(item.id ?? '').trim() || state.sending) return
    clearItems()
    moment.value = item
    show('moment')
  }

  function reset(): void {
    state.open = false
    state.mode = 'message'
    clearItems()
    state.recent = []
    state.contacts = []
    state.groups = []
    groupsLoad += 1
  }

  /** The picker's close: ignored while a run sends. */
  function close(): void {
    if (state.sending) return
    reset()
  }

  /** The open conversation changed: a message picker belongs to the old one. */
  function conversationChanged(): void {
    if (state.open && !state.sending) reset()
  }

  function searchContacts(keyword: string): void {
    state.searched = searchContactTargets(state.contacts, keyword)
  }

  const targetOf = (target: ForwardTarget): SendTarget => ({
    conversationID: target.id,
    kind: target.kind,
    ...(target.kind === 'c2c' ? { userID: target.userId || target.id.replace(/^C2C/i, '') } : {}),
  })

  /** One send into one target: the created message cached at once, the sent one replacing it, a failure marked. */
  async function sendInto(target: ForwardTarget, send: (onCreated: (m: ChatMessage) => void) => Promise<ChatMessage>): Promise<{ ok: boolean; error: string }> {
    let createdId = ''
    const onCreated = (created: ChatMessage) => {
      if (!created?.messageID) return
      createdId = created.messageID
      deps.upsertMessage(target.id, created)
    }
    try {
      const sent = await send(onCreated)
      if (sent?.messageID) deps.upsertMessage(target.id, sent)
      return { ok: true, error: '' }
    } catch (error) {
      if (createdId) deps.markFailed(target.id, createdId)
      return { ok: false, error: errorText(error) }
    }
  }

  function finish(): void {
    reset()
    deps.refreshListSoon(80)
  }

  async function confirmMessage(targets: ForwardTarget[]): Promise<void> {
    const list = messages.value.filter((message) => deps.canForward(message))
    if (list.length === 0) {
      deps.notify.info('请先选择可转发的消息')
      return
    }
    let sent = 0
    let failed = 0
    for (const target of targets) {
      for (const message of list) {
        const result = await sendInto(target, (onCreated) => deps.ops().forwardChatMessage(message, targetOf(target), { onCreated }))
        if (result.ok) sent += 1
        else failed += 1
      }
    }
    finish()
    const outcome = messageOutcome(sent, failed, targets.map((target) => target.title))
    deps.notify[outcome.tone](outcome.text)
  }

  async function confirmFavorite(targets: ForwardTarget[]): Promise<void> {
    const list = favorites.value.filter((favorite) => String(favorite.id ?? '').trim())
    if (list.length === 0) {
      deps.notify.info('请先选择要转发的收藏')
      return
    }
    let failed = 0
    for (const target of targets) {
      for (const favorite of list) {
        const result = await sendInto(target, (onCreated) =>
          deps.ops().sendFavoriteMessage(favorite, targetOf(target), { needReadReceipt: deps.needReadReceipt(target), onCreated }),
        )
        if (!result.ok) failed += 1
      }
    }
    finish()
    if (failed === 0) deps.notify.success('已转发收藏')
    else deps.notify.error(`转发失败：${failed} 个`)
  }

  async function confirmMoment(targets: ForwardTarget[]): Promise<void> {
    const item = moment.value
    if (!item) return
    const card = await deps.momentCard(item)
    const errors: string[] = []
    for (const target of targets) {
      const result = await sendInto(target, (onCreated) =>
        deps.ops().sendGiftMessage({ ...targetOf(target), customElemData: card.data, summary: card.summary, needReadReceipt: deps.needReadReceipt(target), onCreated }),
      )
      if (!result.ok) errors.push(result.error ? result.error.replace('发送礼物失败', '分享动态失败') : '分享动态失败')
    }
    finish()
    if (errors.length === 0) deps.notify.success('已分享动态')
    else if (targets.length === 1) deps.notify.error(errors[0] || '分享动态失败')
    else deps.notify.error(`发送失败：${errors.length} 个`)
  }

  async function confirmProvider(targets: ForwardTarget[]): Promise<void> {
    const card = provider.value
    if (!card) return
    let failed = 0
    for (const target of targets) {
      const result = await sendInto(target, (onCreated) =>
        deps.ops().sendUserCardMessage({ ...targetOf(target), payload: card, needReadReceipt: deps.needReadReceipt(target), onCreated }),
      )
      if (!result.ok) failed += 1
    }
    finish()
    if (failed === 0) deps.notify.success('已分享大神卡')
    else deps.notify.error(`发送失败：${failed} 个`)
  }

  const RUN_FAILED: Record<ForwardCardMode, string> = { provider: '分享大神卡失败', favorite: '转发收藏失败', message: '转发消息失败', moment: '转发消息失败' }

  /** The picker's confirm with the chosen targets, in the order given. */
  async function confirm(targets: ForwardTarget[]): Promise<void> {
    if (state.sending || !state.open || targets.length === 0) return
    const mode = state.mode
    state.sending = true
    try {
      if (mode === 'message') await confirmMessage(targets)
      else if (mode === 'favorite') await confirmFavorite(targets)
      else if (mode === 'moment') await confirmMoment(targets)
      else await confirmProvider(targets)
    } catch (error) {
      deps.notify.error(errorText(error) || RUN_FAILED[mode])
    } finally {
      state.sending = false
    }
  }

  return { state, openMessage, openFavorite, openProvider, openMoment, close, conversationChanged, searchContacts, confirm }
}

export type ShareFlow = ReturnType<typeof createShareFlow>
