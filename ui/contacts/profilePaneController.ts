// The home view's control of the profile card: when it opens, how its data is filled from the relation,
// the user query and the chat profile (answers of older openings are dropped), and its two actions.
import { reactive } from 'vue'
import { toast } from '@/core/toast'
import { contactsChat } from './contactsChat'
import { followRepository } from './followRepository'
import { buildPaneData, type ChatUserProfile, type PaneSources, type ProfilePaneData } from './profilePane'
import type { RelationStore } from './relationStore'
import { userQueryRepository, type UserProfile } from './userQueryRepository'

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

  /** Answers whether the card opened. */
  function open(request: OpenProfileRequest): boolean {
    const userId = request.userId === null || request.userId === undefined ? '' : String(request.userId).trim()
    if (!userId || userId === deps.ownId().trim()) return false
    if (!request.fromSheet && !deps.canOpen()) return false
    const mine = ++opening
    state.anchorEl = request.anchorEl ?? null
    state.placement = request.preferredPlacement === 'left' ? 'left' : 'right'
    state.fromSheet = Boolean(request.fromSheet)
    const sources = sourcesFor(userId)
    state.data = buildPaneData(sources)
    state.open = true
    state.loading = true
    void deps.relations.refreshStaleRelations([userId])
    const rebuild = () => {
      if (mine !== opening) return
      state.data = buildPaneData({ ...sources, cached: deps.relations.relationFor(userId) })
    }
    const relation = deps.relations.fetchRelations([userId]).then((found) => {
      sources.fresh = found[0] ?? null
      rebuild()
    })
    const lookup = query(userId).then((found) => {
      if (mine !== opening) return
      sources.query = found
      if (found) deps.rememberVip(userId, found)
      rebuild()
    })
    const chat = profiles(userId).then((list) => {
      sources.chat = list.find((p) => p.userID === userId) ?? list[0] ?? null
      rebuild()
    })
    void Promise.allSettled([relation, lookup, chat]).then(() => {
      if (mine === opening) state.loading = false
    })
    return true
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

  async function refreshFlags(userId: string): Promise<void> {
    const [found] = await deps.relations.fetchRelations([userId]).catch(() => [])
    if (!found || !state.data || state.data.userId !== userId) return
    state.data = { ...state.data, following: found.following, followedBy: found.followedBy, isBlocked: found.blocked }
  }

  async function withAction(fallback: string, run: () => Promise<void>): Promise<void> {
    state.actionLoading = true
    try {
      await run()
    } catch (error) {
      toast.error(messageOf(error, fallback))
    } finally {
      state.actionLoading = false
    }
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
    await withAction('操作失败', async () => {
      const relation = await deps.relations.requireRelation(data.userId)
      await followRepository.unblock(relation.userId)
      await deps.relations.refreshAfterRelationChange(data.userId)
      await refreshFlags(data.userId)
      toast.success('操作成功')
    })
  }

  async function secondary(): Promise<void> {
    const data = state.data
    if (!data || data.isBlocked || state.actionLoading) return
    if (data.following) {
      const confirmed = await deps.confirm({ title: '取消关注', message: '取消后将不再是互相关注，可随时重新关注。', confirmText: '取消关注' })
      if (!confirmed || state.data?.userId !== data.userId) return
      await withAction('取消关注失败', async () => {
        const relation = await deps.relations.requireRelation(data.userId)
        await followRepository.unfollow(relation.userId)
        await deps.relations.refreshAfterRelationChange(data.userId)
        await refreshFlags(data.userId)
        toast.success('已取消关注')
      })
      return
    }
    await withAction('操作失败', async () => {
      const relation = await deps.relations.requireRelation(data.userId)
      await followRepository.follow(relation.userId)
      toast.success('已关注')
      await deps.relations.refreshAfterRelationChange(data.userId)
      await refreshFlags(data.userId)
    })
  }

  return { state, open, close, primary, secondary }
}

export type ProfilePaneController = ReturnType<typeof createProfilePaneController>
