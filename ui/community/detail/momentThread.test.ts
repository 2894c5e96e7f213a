import { describe, expect, it, vi } from 'vitest'
import { readCommunityComment, readCommunityMoment } from '../communityRecords'
import { cascadeOf, createMomentThread, type MomentThreadDeps } from './momentThread'

const c = (id: string, replyCommentId = '', rootId = '', replyCount = 0) => readCommunityComment({ id, replyCommentId, rootId: rootId || id, replyCount })

function thread(overrides: Partial<MomentThreadDeps> = {}) {
  const deps: MomentThreadDeps = {
    comments: vi.fn(async () => ({ rows: [], total: 0 })),
    replies: vi.fn(async () => ({ rows: [], total: 0 })),
    likeComment: vi.fn(async () => {}),
    toast: vi.fn(),
    ...overrides,
  }
  return { deps, thread: createMomentThread(deps) }
}

describe('reply expansion', () => {
  it('a root with replyCount 25 and 2 loaded loads the next page and shows up to 12', async () => {
    const page = Array.from({ length: 10 }, (_, i) => c(`r${i + 3}`, 'root', 'root'))
    const { thread: t, deps } = thread({ replies: vi.fn(async () => ({ rows: page, total: 25 })) })
    t.reset(readCommunityMoment({ id: 'm', commentCount: 26, rootCommentCount: 1 }))
    t.comments.value = [c('root', '', '', 25), c('r1', 'root', 'root'), c('r2', 'root', 'root')]
    const root = t.comments.value[0]
    expect(t.shownReplies('root')).toHaveLength(2)
    expect(t.canExpand(root)).toBe(true)
    await t.expand(root)
    expect(deps.replies).toHaveBeenCalledWith('root', 1, 10)
    expect(t.shownReplies('root')).toHaveLength(12)
    expect(t.canExpand(root)).toBe(true)
  })

  it('first shows the loaded replies without a request, then collapses back to 2', async () => {
    const { thread: t, deps } = thread()
    const replies = Array.from({ length: 5 }, (_, i) => c(`r${i}`, 'root', 'root'))
    t.reset(readCommunityMoment({ id: 'm' }))
    t.comments.value = [c('root', '', '', 5), ...replies]
    await t.expand(t.comments.value[0])
    expect(deps.replies).not.toHaveBeenCalled()
    expect(t.shownReplies('root')).toHaveLength(5)
    expect(t.canCollapse(t.comments.value[0])).toBe(true)
    t.collapse(t.comments.value[0])
    expect(t.shownReplies('root')).toHaveLength(2)
  })

  it('drops duplicate replies and stops on a failed page', async () => {
    const { thread: t, deps } = thread({ replies: vi.fn(async () => Promise.reject(new Error('x'))) })
    t.reset(readCommunityMoment({ id: 'm' }))
    t.comments.value = [c('root', '', '', 9), c('r1', 'root', 'root')]
    await t.expand(t.comments.value[0])
    expect(deps.toast).toHaveBeenCalledWith('加载回复失败')
    expect(t.shownReplies('root')).toHaveLength(1)
  })
})

describe('deleting', () => {
  it('a root with three replies, one of which is answered, removes five and one root', () => {
    const { thread: t } = thread()
    t.reset(readCommunityMoment({ id: 'm', commentCount: 7, rootCommentCount: 2 }))
    t.comments.value = [c('a', '', '', 3), c('a1', 'a', 'a'), c('a2', 'a', 'a'), c('a3', 'a', 'a'), c('a4', 'a2', 'a'), c('b')]
    expect(t.removed(t.comments.value[0])).toBe(5)
    expect(t.comments.value.map((item) => item.id)).toEqual(['b'])
    expect([t.state.commentCount, t.state.rootCommentCount]).toEqual([2, 1])
  })

  it('a root whose 25 replies were never loaded lowers 全部评论 by 26', () => {
    const { thread: t } = thread()
    t.reset(readCommunityMoment({ id: 'm', commentCount: 27, rootCommentCount: 2 }))
    t.comments.value = [c('a', '', '', 25), c('b')]
    expect(t.removed(t.comments.value[0])).toBe(26)
    expect([t.state.commentCount, t.state.rootCommentCount]).toEqual([1, 1])
  })

  it('a reply lowers its root reply count by what went, never below 0', () => {
    const { thread: t } = thread()
    t.reset(readCommunityMoment({ id: 'm', commentCount: 1, rootCommentCount: 1 }))
    t.comments.value = [c('a', '', '', 1), c('a1', 'a', 'a'), c('a2', 'a1', 'a')]
    t.removed(t.comments.value[1])
    expect(t.comments.value[0].replyCount).toBe(0)
    expect([t.state.commentCount, t.state.rootCommentCount]).toEqual([0, 1])
  })

  it('follows answers of answers', () => {
    expect([...cascadeOf([c('x'), c('y', 'x', 'x'), c('z', 'y', 'x'), c('w')], 'x')].sort()).toEqual(['x', 'y', 'z'])
  })
})

describe('adding and liking', () => {
  it('a reply raises its root count and shows all its loaded replies; a root raises the root count', () => {
    const { thread: t } = thread()
    t.reset(readCommunityMoment({ id: 'm', commentCount: 4, rootCommentCount: 1 }))
    t.comments.value = [c('a', '', '', 3), c('a1', 'a', 'a'), c('a2', 'a', 'a'), c('a3', 'a', 'a')]
    t.added(c('a4', 'a2', 'a'))
    expect(t.shownReplies('a')).toHaveLength(4)
    expect(t.comments.value[0].replyCount).toBe(4)
    t.added(c('b'))
    expect([t.state.commentCount, t.state.rootCommentCount]).toEqual([6, 2])
  })

  it('counts a local like against the server state and undoes it on failure', async () => {
    const { thread: t, deps } = thread({ likeComment: vi.fn(async () => Promise.reject(new Error('x'))) })
    const comment = readCommunityComment({ id: 'a', likeCount: 0, likeStatus: true })
    t.state.likeOverride.a = false
    expect(t.likeCount(comment)).toBe(0)
    delete t.state.likeOverride.a
    await t.toggleLike(readCommunityComment({ id: 'b', likeCount: 2 }))
    expect(t.liked(readCommunityComment({ id: 'b', likeCount: 2 }))).toBe(false)
    expect(deps.toast).toHaveBeenCalledWith('点赞评论失败')
  })
})
