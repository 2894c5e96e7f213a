// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { resetToastsForTests, toast } from '@/core/toast'
import { workbenchDialogRequest } from '@/core/workbenchDialog'
import { readCommunityComment, readCommunityMoment } from '../communityRecords'
import { communityRepository } from '../communityRepository'
import { useMomentDetail } from './useMomentDetail'

const MOMENT = readCommunityMoment({ id: 'm1', likeStatus: false, likeCount: 4, favorited: false, commentCount: 0 })

function start() {
  vi.spyOn(communityRepository, 'comments').mockResolvedValue({ rows: [], total: 0 })
  const callbacks = { onLoaded: vi.fn(), onDeleted: vi.fn() }
  const detail = useMomentDetail({ momentId: () => 'm1', dialog: workbenchDialogRequest(), ...callbacks })
  return { detail, ...callbacks }
}

const toasts = () => toast.state.items.map((item) => [item.kind, item.message])

beforeEach(() => resetToastsForTests())
afterEach(() => vi.restoreAllMocks())

describe('useMomentDetail', () => {
  it.each([
    ['a moment that no longer exists', '动态不存在', true, ''],
    ['a deleted moment', '该动态已删除', true, ''],
    ['any other failure', '服务繁忙', false, '服务繁忙'],
  ])('says so for %s', async (_name, message, gone, error) => {
    const { detail, onLoaded } = start()
    vi.spyOn(communityRepository, 'detail').mockRejectedValue(new Error(message))
    await detail.load()
    expect([detail.gone.value, detail.error.value, detail.loading.value]).toEqual([gone, error, false])
    expect(onLoaded).not.toHaveBeenCalled()
  })

  it.each([
    ['like', 'toggleLike', 'like', { likeStatus: true, likeCount: 5 }, '点赞失败'],
    ['favourite', 'toggleFavorite', 'favorite', { favorited: true }, '收藏失败'],
  ] as const)('shows a %s at once and takes it back with a toast when the server refuses', async (_name, action, call, shown, failure) => {
    const { detail } = start()
    vi.spyOn(communityRepository, 'detail').mockResolvedValue({ ...MOMENT })
    await detail.load()
    let refuse: (error: Error) => void = () => {}
    vi.spyOn(communityRepository, call).mockReturnValue(new Promise((_resolve, reject) => (refuse = reject)))
    const done = detail[action]()
    expect(detail.moment.value).toMatchObject(shown)
    refuse(new Error('x'))
    await done
    expect(detail.moment.value).toMatchObject({ likeStatus: false, likeCount: 4, favorited: false })
    expect(toasts()).toEqual([['error', failure]])
  })

  it('keeps the name and comment a reply was written to when the server answers without them', async () => {
    const { detail } = start()
    vi.spyOn(communityRepository, 'detail').mockResolvedValue({ ...MOMENT })
    await detail.load()
    const to = readCommunityComment({ id: 'c1', name: '小鹿', userId: 'u1', rootId: 'c1' })
    const send = vi.spyOn(communityRepository, 'comment').mockResolvedValue(readCommunityComment({ id: 'c2', content: '好的', rootId: 'c2' }))
    const sent = await detail.sendComment('好的', to)
    expect(toasts()).toEqual([])
    expect(sent).toBe(true)
    expect(send).toHaveBeenCalledWith('m1', { content: '好的', replyUserId: 'u1', replyCommentId: 'c1' })
    expect(detail.thread.comments.value.find((comment) => comment.id === 'c2')).toMatchObject({ replyName: '小鹿', replyCommentId: 'c1', rootId: 'c1' })
    expect(detail.thread.state.commentCount).toBe(1)
  })

  it('says why a comment failed and reports it not sent', async () => {
    const { detail } = start()
    vi.spyOn(communityRepository, 'detail').mockResolvedValue({ ...MOMENT })
    await detail.load()
    vi.spyOn(communityRepository, 'comment').mockRejectedValue(new Error('内容含有敏感词'))
    expect(await detail.sendComment('x', null)).toBe(false)
    expect(toasts()).toEqual([['error', '内容含有敏感词']])
  })
})
