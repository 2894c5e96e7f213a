// The comments of one moment as the detail shows them: roots with their replies, how many replies each
// root shows and how it expands, further pages of roots, new comments, comment likes, and deletion with
// everything that answered the deleted comment.
import { computed, reactive, shallowRef } from 'vue'
import type { ApiPage } from '@/core/envelope'
import { threadComments } from '../commentThreads'
import type { CommunityComment, CommunityMoment } from '../communityRecords'

export const REPLIES_SHOWN_FIRST = 2
export const REPLIES_PER_EXPANSION = 10
export const COMMENT_PAGE_SIZE = 10

export interface MomentThreadDeps {
  comments(momentId: string, pageNum: number, pageSize: number): Promise<ApiPage<CommunityComment>>
  replies(commentId: string, pageNum: number, pageSize: number): Promise<ApiPage<CommunityComment>>
  likeComment(commentId: string, on: boolean): Promise<void>
  toast(text: string): void
}

/** The comment and everything that answers it, directly or through other answers. */
export function cascadeOf(comments: readonly CommunityComment[], id: string): Set<string> {
  const removed = new Set([id])
  for (let grew = true; grew; ) {
    grew = false
    for (const comment of comments) {
      if (!removed.has(comment.id) && comment.replyCommentId && removed.has(comment.replyCommentId)) {
        removed.add(comment.id)
        grew = true
      }
    }
  }
  return removed
}

export function createMomentThread(deps: MomentThreadDeps) {
  const comments = shallowRef<CommunityComment[]>([])
  const state = reactive({
    momentId: '',
    commentCount: 0,
    rootCommentCount: 0,
    rootPage: 1,
    loadingRoots: false,
    shown: {} as Record<string, number>,
    replyPage: {} as Record<string, number>,
    replyLoading: {} as Record<string, boolean>,
    likeOverride: {} as Record<string, boolean>,
    likeBusy: {} as Record<string, boolean>,
  })

  const threads = computed(() => threadComments(comments.value))

  function reset(moment: CommunityMoment): void {
    state.momentId = moment.id
    comments.value = moment.comments.slice()
    state.commentCount = moment.commentCount
    state.rootCommentCount = moment.rootCommentCount
    state.rootPage = 1
    state.shown = {}
    state.replyPage = {}
    state.replyLoading = {}
    state.likeOverride = {}
    state.likeBusy = {}
  }

  const repliesOf = (rootId: string) => threads.value.repliesOf.get(rootId) ?? []
  const shownCount = (rootId: string) => state.shown[rootId] ?? REPLIES_SHOWN_FIRST
  const shownReplies = (rootId: string) => repliesOf(rootId).slice(0, shownCount(rootId))

  function canExpand(root: CommunityComment): boolean {
    const loaded = repliesOf(root.id).length
    return shownCount(root.id) < loaded || loaded < root.replyCount
  }

  function canCollapse(root: CommunityComment): boolean {
    return !canExpand(root) && Math.min(shownCount(root.id), repliesOf(root.id).length) > REPLIES_SHOWN_FIRST
  }

  function append(rows: CommunityComment[]): void {
    const known = new Set(comments.value.map((comment) => comment.id))
    const fresh = rows.filter((row) => row.id && !known.has(row.id))
    if (fresh.length > 0) comments.value = [...comments.value, ...fresh]
  }

  async function expand(root: CommunityComment): Promise<void> {
    const loaded = repliesOf(root.id).length
    if (shownCount(root.id) >= loaded && loaded < root.replyCount) {
      if (state.replyLoading[root.id]) return
      state.replyLoading[root.id] = true
      const next = (state.replyPage[root.id] ?? 0) + 1
      try {
        const page = await deps.replies(root.id, next, COMMENT_PAGE_SIZE)
        state.replyPage[root.id] = next
        // Replies of this root belong under it, whatever root id the server wrote on them.
        append(page.rows.map((row) => (row.rootId === root.id ? row : { ...row, rootId: root.id })))
      } catch {
        deps.toast('加载回复失败')
        return
      } finally {
        state.replyLoading[root.id] = false
      }
    }
    state.shown[root.id] = Math.min(shownCount(root.id) + REPLIES_PER_EXPANSION, Math.max(repliesOf(root.id).length, REPLIES_SHOWN_FIRST))
  }

  function collapse(root: CommunityComment): void {
    state.shown[root.id] = REPLIES_SHOWN_FIRST
  }

  const hasMoreRoots = computed(() => threads.value.roots.length < state.rootCommentCount)

  async function loadMoreRoots(): Promise<void> {
    if (state.loadingRoots || !hasMoreRoots.value) return
    state.loadingRoots = true
    try {
      const page = await deps.comments(state.momentId, state.rootPage + 1, COMMENT_PAGE_SIZE)
      state.rootPage += 1
      append(page.rows)
    } catch {
      deps.toast('加载评论失败')
    } finally {
      state.loadingRoots = false
    }
  }

  /** A comment the server accepted: a reply raises its root's count and shows all its loaded replies. */
  function added(comment: CommunityComment): void {
    const known = new Set(comments.value.filter((item) => !item.replyCommentId).map((item) => item.id))
    comments.value = [...comments.value, comment]
    state.commentCount += 1
    if (comment.replyCommentId && known.has(comment.rootId)) {
      comments.value = comments.value.map((item) => (item.id === comment.rootId ? { ...item, replyCount: item.replyCount + 1 } : item))
      state.shown[comment.rootId] = Math.max(shownCount(comment.rootId), repliesOf(comment.rootId).length)
    } else if (!comment.replyCommentId) state.rootCommentCount += 1
  }

  /**
   * Removes a deleted comment with its answers and answers how many went. The server removes a root
   * with all its replies, loaded or not: its reply count says how many those are.
   */
  function removed(comment: CommunityComment): number {
    const gone = cascadeOf(comments.value, comment.id)
    const loaded = comments.value.filter((item) => gone.has(item.id)).length
    const isRoot = !comment.replyCommentId
    const replyCount = comments.value.find((item) => item.id === comment.id)?.replyCount ?? comment.replyCount
    const count = isRoot ? Math.max(loaded, 1 + replyCount) : loaded
    comments.value = comments.value
      .filter((item) => !gone.has(item.id))
      .map((item) => (!isRoot && item.id === comment.rootId ? { ...item, replyCount: Math.max(0, item.replyCount - count) } : item))
    state.commentCount = Math.max(0, state.commentCount - count)
    if (isRoot) state.rootCommentCount = Math.max(0, state.rootCommentCount - 1)
    return count
  }

  function liked(comment: CommunityComment): boolean {
    return state.likeOverride[comment.id] ?? comment.likeStatus
  }

  function likeCount(comment: CommunityComment): number {
    const on = liked(comment)
    if (on === comment.likeStatus) return comment.likeCount
    return on ? comment.likeCount + 1 : Math.max(0, comment.likeCount - 1)
  }

  async function toggleLike(comment: CommunityComment): Promise<void> {
    if (state.likeBusy[comment.id]) return
    const on = !liked(comment)
    state.likeBusy[comment.id] = true
    state.likeOverride[comment.id] = on
    try {
      await deps.likeComment(comment.id, on)
    } catch {
      delete state.likeOverride[comment.id]
      deps.toast(on ? '点赞评论失败' : '取消点赞评论失败')
    } finally {
      state.likeBusy[comment.id] = false
    }
  }

  return { state, comments, threads, reset, shownReplies, canExpand, canCollapse, expand, collapse, hasMoreRoots, loadMoreRoots, added, removed, liked, likeCount, toggleLike }
}
