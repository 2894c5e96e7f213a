// One moment as the detail sheet holds it: loading it (a moment that is gone says so), its comment
// threads, the optimistic like and favourite, sharing, reporting, and deleting the moment or a comment.
// Every change is announced to the other community views.
import { computed, ref, shallowRef } from 'vue'
import { errorMessage } from '@/core/envelope'
import { openReportDialog } from '@/core/events'
import { storage, StorageKeys } from '@/core/storage'
import { toast } from '@/core/toast'
import type { WorkbenchDialogHolder } from '@/core/workbenchDialog'
import { isMomentGoneError, isOwnCommunityUser, notifyMomentDeleted, notifyMomentUpdated, shareCommunityMoment } from '../communityEvents'
import { communityRepository, type CommunityComment, type CommunityMoment } from '../communityRepository'
import { createMomentThread } from './momentThread'

export interface MomentDetailOptions {
  momentId: () => string
  /** The confirmation dialog of the sheet. */
  dialog: WorkbenchDialogHolder
  /** The moment came in (again). */
  onLoaded: () => void
  /** The moment was deleted here. */
  onDeleted: () => void
}

/** Whether the signed-in user wrote the moment, by the public id in the cached user record. */
function ownsMoment(item: CommunityMoment): boolean {
  try {
    const user = JSON.parse(storage.get(StorageKeys.userInfoCache) ?? 'null') as Record<string, unknown> | null
    const username = String(user?.username ?? user?.userName ?? '').trim()
    return username !== '' && username === item.userPublicId
  } catch {
    return false
  }
}

export function useMomentDetail(options: MomentDetailOptions) {
  const { dialog } = options
  const moment = shallowRef<CommunityMoment | null>(null)
  const loading = ref(false)
  const error = ref('')
  const gone = ref(false)
  const likeBusy = ref(false)
  const favoriteBusy = ref(false)

  const thread = createMomentThread({
    comments: (id, page, size) => communityRepository.comments(id, page, size),
    replies: (id, page, size) => communityRepository.replies(id, page, size),
    likeComment: (id, on) => communityRepository.likeComment(id, on),
    toast: (text) => toast.error(text),
  })

  const ownMoment = computed(() => (moment.value ? ownsMoment(moment.value) : false))
  const tags = computed(() => (moment.value?.authorIsProvider ? moment.value.authorServiceTypes.filter((type) => type === 'COACHING' || type === 'COMPANION') : []))

  async function load(): Promise<void> {
    loading.value = true
    error.value = ''
    gone.value = false
    try {
      const item = await communityRepository.detail(options.momentId())
      moment.value = item
      thread.reset(item)
      notifyMomentUpdated({ ...item, commentCount: item.commentCount, comments: [] })
      options.onLoaded()
    } catch (failure) {
      const message = errorMessage(failure, '加载动态详情失败')
      if (isMomentGoneError(message)) gone.value = true
      else error.value = message
    } finally {
      loading.value = false
    }
  }

  function announce(): void {
    const item = moment.value
    if (item) notifyMomentUpdated({ ...item, commentCount: thread.state.commentCount, rootCommentCount: thread.state.rootCommentCount, comments: [] })
  }

  // ---- The moment ----

  async function toggleLike(): Promise<void> {
    const item = moment.value
    if (!item || likeBusy.value) return
    const on = !item.likeStatus
    likeBusy.value = true
    moment.value = { ...item, likeStatus: on, likeCount: Math.max(0, item.likeCount + (on ? 1 : -1)) }
    try {
      await communityRepository.like(item.id, on)
      announce()
    } catch {
      moment.value = { ...moment.value, likeStatus: item.likeStatus, likeCount: item.likeCount }
      toast.error(on ? '点赞失败' : '取消点赞失败')
    } finally {
      likeBusy.value = false
    }
  }

  async function toggleFavorite(): Promise<void> {
    const item = moment.value
    if (!item || favoriteBusy.value) return
    const on = !item.favorited
    favoriteBusy.value = true
    moment.value = { ...item, favorited: on }
    try {
      await communityRepository.favorite(item.id, on)
      if (on) toast.success('已收藏')
      else toast.info('已取消收藏')
      announce()
    } catch {
      moment.value = { ...moment.value, favorited: item.favorited }
      toast.error(on ? '收藏失败' : '取消收藏失败')
    } finally {
      favoriteBusy.value = false
    }
  }

  function share(): void {
    const item = moment.value
    if (!item?.id) {
      toast.warning('这条动态缺少 ID，无法分享')
      return
    }
    shareCommunityMoment(item)
  }

  function report(): void {
    const item = moment.value
    if (!item) return
    if (!item.userPublicId) {
      toast.warning('暂时无法举报该内容')
      return
    }
    openReportDialog({ sceneType: 'POST', targetPublicUserId: item.userPublicId, targetDisplayName: item.userName, sourceType: 'MOMENT', sourceId: item.id, sourceMomentId: item.id })
  }

  async function deleteMoment(): Promise<void> {
    const item = moment.value
    if (!item) return
    const yes = await dialog.confirm({ title: '删除动态', message: '删除后不可恢复，动态下的评论也会一并删除。', confirmText: '删除', danger: true })
    if (!yes) return
    try {
      await communityRepository.deleteMoment(item.id)
      toast.success('已删除')
      notifyMomentDeleted(item.id)
      options.onDeleted()
    } catch (failure) {
      toast.error(errorMessage(failure, '删除动态失败'))
    }
  }

  // ---- Comments ----

  /** Sends a comment, or a reply to `to`; true once the thread has it. */
  async function sendComment(content: string, to: CommunityComment | null): Promise<boolean> {
    const item = moment.value
    if (!item) return false
    try {
      const comment = await communityRepository.comment(item.id, to ? { content, replyUserId: to.userId, replyCommentId: to.id } : { content })
      // The server may answer without the names: the reply keeps the one it was written to.
      thread.added(to ? { ...comment, replyName: comment.replyName || to.name, replyCommentId: comment.replyCommentId || to.id, rootId: comment.rootId === comment.id ? to.rootId : comment.rootId } : comment)
      announce()
      return true
    } catch (failure) {
      toast.error(errorMessage(failure, '评论失败'))
      return false
    }
  }

  function canDeleteComment(comment: CommunityComment): boolean {
    return ownMoment.value || isOwnCommunityUser(comment.publicUserId, comment.userId)
  }

  async function copyComment(comment: CommunityComment): Promise<void> {
    try {
      await navigator.clipboard.writeText(comment.content)
      toast.success('已复制到剪贴板')
    } catch {
      toast.error('复制失败')
    }
  }

  function reportComment(comment: CommunityComment): void {
    openReportDialog({
      sceneType: 'COMMENT',
      targetPublicUserId: comment.publicUserId,
      targetDisplayName: comment.name,
      sourceType: 'COMMENT',
      sourceId: comment.id,
      sourceMomentId: moment.value?.id ?? '',
    })
  }

  async function deleteComment(comment: CommunityComment): Promise<void> {
    const yes = await dialog.confirm({ title: '删除评论', message: '删除后不可恢复。', confirmText: '删除', danger: true })
    if (!yes) return
    try {
      await communityRepository.deleteComment(comment.id)
      thread.removed(comment)
      toast.success('已删除')
      announce()
    } catch (failure) {
      toast.error(errorMessage(failure, '删除评论失败'))
    }
  }

  return {
    moment,
    loading,
    error,
    gone,
    likeBusy,
    favoriteBusy,
    thread,
    ownMoment,
    tags,
    load,
    toggleLike,
    toggleFavorite,
    share,
    report,
    deleteMoment,
    sendComment,
    canDeleteComment,
    copyComment,
    reportComment,
    deleteComment,
  }
}
