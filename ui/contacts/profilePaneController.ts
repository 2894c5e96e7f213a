// The home view's control of the profile card: when it opens, how its data is filled from the relation,
// the user query and the chat profile (answers of older openings are dropped), and its two actions.
import { reactive, type InjectionKey } from 'vue'
import { toast } from '@/core/toast'
import { contactsChat } from './contactsChat'
import { followRepository } from './followRepository'
import { buildPaneData, type ChatUserProfile, type PaneSources, type ProfilePaneData } from './profilePane'
import type { RelationStore } from './relationStore'
import { userQueryRepository, type UserProfile } from '@/core/repositories/userQueryRepository'

export interface OpenProfileRequest {
  userId: unknown
  anchorEl?: Element | null
  preferredPlacement?: 'left' | 'right'
  fromSheet?: boolean
}

export interface ProfileControllerDeps {
  relations: Pick<RelationStore, 'relationFor' | 'fetchRelations' | 'refreshStaleRelations' | 'requireRelation' | 'refreshAfterRelationChange' | 'friendList' | 'blockedList'>
  ownId(): string
  /** Whether the card may open now (chats tab with an open conversation, contacts tab, add-friend dialog). */
  canOpen(): boolean
  conversationOf(userId: string): { title?: string; avatar?: string } | null
  openChat(conversationId: string): void
  closeSheet(): void
  confirm(options: { title: string; message: string; confirmText: string }): Promise<boolean>
  rememberVip(userId: string, profile: UserProfile): void
  query?: (userId: string) => Promise<UserProfile | null>
  profiles?: (userId: string) => Promise<ChatUserProfile[]>
}

/** What the card's actions work on: the popup's record or the find dialog's embedded preview. */
interface ProfileSlot {
  loading: boolean
  actionLoading: boolean
  data: ProfilePaneData | null
}

function messageOf(error: unknown, fallback: string): string {
  return error instanceof Error && error.message.trim() ? error.message : fallback
}

export function createProfilePaneController(deps: ProfileControllerDeps) {
  const state = reactive({
    open: false,
    loading: false,
    actionLoading: false,
    fromSheet: false,
    anchorEl: null as Element | null,
    placement: 'right' as 'left' | 'right',
    data: null as ProfilePaneData | null,
  })
  let opening = 0

  const query = deps.query ?? ((id: string) => userQueryRepository.query({ id }))
  const profiles = deps.profiles ?? ((id: string) => contactsChat().getUserProfiles([id]))

  function sourcesFor(userId: string): PaneSources {
    return {
      userId,
      cached: deps.relations.relationFor(userId),
      friend: deps.relations.friendList.value.find((f) => f.userId === userId) ?? null,
      inBlockedList: deps.relations.blockedList.value.includes(userId),
      conversation: deps.conversationOf(userId),
    }
  }

  /**
   * Fills a slot from the three sources at once; after each answer the record is rebuilt from all that
   * arrived so far. `current` tells whether this filling still counts (a newer one or a close voids it).
   */
  function fill(slot: ProfileSlot, sources: PaneSources, current: () => boolean): void {
    const userId = sources.userId
    slot.data = buildPaneData(sources)
    slot.loading = true
    void deps.relations.refreshStaleRelations([userId])
    const rebuild = () => {
      if (current()) slot.data = buildPaneData({ ...sources, cached: deps.relations.relationFor(userId) })
    }
    const relation = deps.relations.fetchRelations([userId]).then((found) => {
      sources.fresh = found[0] ?? null
      rebuild()
    })
    const lookup = query(userId).then((found) => {
      if (!current()) return
      // The find dialog already holds an answer of the query; a failed second one does not erase it.
      if (found) sources.query = found
      if (found) deps.rememberVip(userId, found)
      rebuild()
    })
    const chat = profiles(userId).then((list) => {
      sources.chat = list.find((p) => p.userID === userId) ?? list[0] ?? null
      rebuild()
    })
    void Promise.allSettled([relation, lookup, chat]).then(() => {
      if (current()) slot.loading = false
    })
  }

  /** Answers whether the card opened. */
  function open(request: OpenProfileRequest): boolean {
    const userId = request.userId === null || request.userId === undefined ? '' : String(request.userId).trim()
    if (!userId || userId === deps.ownId().trim()) return false
    if (!request.fromSheet && !deps.canOpen()) return false
    const mine = ++opening
    state.anchorEl = request.anchorEl ?? null
    state.placement = request.preferredPlacement === 'left' ? 'left' : 'right'
    state.fromSheet = Boolean(request.fromSheet)
    state.open = true
    fill(state, sourcesFor(userId), () => mine === opening)
    return true
  }

  // ---- The find dialog's preview ----

  const preview = reactive<ProfileSlot>({ loading: false, actionLoading: false, data: null })
  let previewing = 0

  /** Shows the user the find dialog found at once, then refreshes it from the three sources. */
  function loadPreview(user: UserProfile): void {
    const userId = (user.id ?? '').trim()
    const mine = ++previewing
    preview.actionLoading = false
    if (!userId) {
      preview.data = null
      preview.loading = false
      return
    }
    fill(preview, { ...sourcesFor(userId), query: user }, () => mine === previewing)
  }

  function clearPreview(): void {
    previewing += 1
    preview.data = null
    preview.loading = false
    preview.actionLoading = false
  }

  function close(): void {
    opening += 1
    state.open = false
    state.loading = false
    state.actionLoading = false
    state.data = null
    state.anchorEl = null
    state.placement = 'right'
  }

  async function refreshFlags(slot: ProfileSlot, userId: string): Promise<void> {
    const [found] = await deps.relations.fetchRelations([userId]).catch(() => [])
    if (!found || !slot.data || slot.data.userId !== userId) return
    slot.data = { ...slot.data, following: found.following, followedBy: found.followedBy, isBlocked: found.blocked }
  }

  async function withAction(slot: ProfileSlot, fallback: string, run: () => Promise<void>): Promise<void> {
    slot.actionLoading = true
    try {
      await run()
    } catch (error) {
      toast.error(messageOf(error, fallback))
    } finally {
      slot.actionLoading = false
    }
  }

  async function unblock(slot: ProfileSlot, userId: string): Promise<void> {
    await withAction(slot, '操作失败', async () => {
      const relation = await deps.relations.requireRelation(userId)
      await followRepository.unblock(relation.userId)
      await deps.relations.refreshAfterRelationChange(userId)
      await refreshFlags(slot, userId)
      toast.success('操作成功')
    })
  }

  async function primary(): Promise<void> {
    const data = state.data
    if (!data || state.actionLoading) return
    if (!data.isBlocked) {
      if (state.fromSheet) deps.closeSheet()
      close()
      deps.openChat(`C2C${data.userId}`)
      return
    }
    await unblock(state, data.userId)
  }

  /**
   * The preview's primary action: the chat with the user (the popup closes, as its own action would),
   * or unblocking. Answers whether the chat opened, after which the find dialog closes.
   */
  async function previewPrimary(): Promise<boolean> {
    const data = preview.data
    if (!data || preview.actionLoading) return false
    if (!data.isBlocked) {
      if (state.open) close()
      deps.openChat(`C2C${data.userId}`)
      return true
    }
    await unblock(preview, data.userId)
    return false
  }

  async function followAction(slot: ProfileSlot): Promise<void> {
    const data = slot.data
    if (!data || data.isBlocked || slot.actionLoading) return
    if (data.following) {
      const confirmed = await deps.confirm({ title: '取消关注', message: '取消后将不再是互相关注，可随时重新关注。', confirmText: '取消关注' })
      if (!confirmed || slot.data?.userId !== data.userId) return
      await withAction(slot, '取消关注失败', async () => {
        const relation = await deps.relations.requireRelation(data.userId)
        await followRepository.unfollow(relation.userId)
        await deps.relations.refreshAfterRelationChange(data.userId)
        await refreshFlags(slot, data.userId)
        toast.success('已取消关注')
      })
      return
    }
    await withAction(slot, '操作失败', async () => {
      const relation = await deps.relations.requireRelation(data.userId)
      await followRepository.follow(relation.userId)
      toast.success('已关注')
      await deps.relations.refreshAfterRelationChange(data.userId)
      await refreshFlags(slot, data.userId)
    })
  }

  const secondary = () => followAction(state)
  const previewSecondary = () => followAction(preview)

  return { state, open, close, primary, secondary, preview, loadPreview, clearPreview, previewPrimary, previewSecondary }
}

export type ProfilePaneController = ReturnType<typeof createProfilePaneController>

/** The home view's controller, handed to the tabs that embed a profile (the find dialog). */
export const HOME_PROFILE_CARD: InjectionKey<ProfilePaneController> = Symbol('home-profile-card')
