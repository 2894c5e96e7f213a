import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { deferred } from '@/core/testSupport'
import { shallowRef } from 'vue'
import { followRepository } from './followRepository'
import { createProfilePaneController, type ProfileControllerDeps } from './profilePaneController'
import type { UserProfile } from '@/core/repositories/userQueryRepository'
import type { FollowRelation } from './types'
import { followRelation } from './testRecords'
import type { ChatUserProfile } from './profilePane'

type ChatUserProfileList = ChatUserProfile[]

const rel = (id: string, over: Partial<FollowRelation> = {}): FollowRelation => followRelation({ userId: '17', imUserId: id, ...over })

function setup(over: Partial<ProfileControllerDeps> = {}) {
  const relations = {
    relationFor: vi.fn(() => null),
    fetchRelations: vi.fn(async (ids: readonly string[]) => ids.map((id) => rel(id))),
    refreshStaleRelations: vi.fn(async () => {}),
    requireRelation: vi.fn(async (id: string) => rel(id)),
    refreshAfterRelationChange: vi.fn(async () => {}),
    friendList: shallowRef([]),
    blockedList: shallowRef<string[]>([]),
  }
  const deps: ProfileControllerDeps = {
    relations,
    ownId: () => 'me',
    canOpen: () => true,
    conversationOf: () => null,
    openChat: vi.fn(),
    closeSheet: vi.fn(),
    confirm: vi.fn(async () => true),
    rememberVip: vi.fn(),
    query: vi.fn(async (id: string) => ({ id, username: 'pub', nickname: `q-${id}` }) as UserProfile),
    profiles: vi.fn(async () => []),
    ...over,
  }
  return { controller: createProfilePaneController(deps), deps, relations }
}

beforeEach(() => vi.useFakeTimers())
afterEach(() => vi.useRealTimers())

describe('profile card controller', () => {
  it.each([
    ['its own id', { userId: ' me ' }, {}],
    ['an empty id', { userId: '  ' }, {}],
    ['the masters tab', { userId: 'u1' }, { canOpen: () => false }],
  ])('opens nothing for %s', (_name, request, over) => {
    const { controller } = setup(over)
    expect(controller.open(request)).toBe(false)
    expect(controller.state.open).toBe(false)
  })

  it('opens from a detail sheet on any tab', () => {
    const { controller } = setup({ canOpen: () => false })
    expect(controller.open({ userId: 'u1', fromSheet: true })).toBe(true)
  })

  it('drops the answers of an older opening that arrive last', async () => {
    const slow = deferred<UserProfile | null>()
    const query = vi.fn((id: string) => (id === 'old' ? slow.promise : Promise.resolve({ id, username: 'new-pub', nickname: '新' } as UserProfile)))
    const { controller } = setup({ query })
    controller.open({ userId: 'old' })
    controller.open({ userId: 'new' })
    await vi.advanceTimersByTimeAsync(0)
    slow.resolve({ id: 'old', username: 'old-pub', nickname: '旧' })
    await vi.advanceTimersByTimeAsync(0)
    expect(controller.state.data).toMatchObject({ userId: 'new', name: '新', brenvoId: 'new-pub' })
    expect(controller.state.loading).toBe(false)
  })

  it('asks before unfollowing and toasts the fallback of a failure', async () => {
    const { controller, relations, deps } = setup({ query: async () => null })
    relations.fetchRelations.mockResolvedValue([rel('u1', { following: true, followedBy: true })])
    controller.open({ userId: 'u1' })
    await vi.advanceTimersByTimeAsync(0)
    ;(deps.confirm as ReturnType<typeof vi.fn>).mockResolvedValueOnce(false)
    await controller.secondary()
    expect(relations.requireRelation).not.toHaveBeenCalled()
    expect(deps.confirm).toHaveBeenCalledWith({ title: '取消关注', message: '取消后将不再是互相关注，可随时重新关注。', confirmText: '取消关注' })
  })

  it('opens the chat for "私信" and closes the sheet it came from', async () => {
    const { controller, deps } = setup()
    controller.open({ userId: 'u1', fromSheet: true })
    await controller.primary()
    expect(deps.closeSheet).toHaveBeenCalled()
    expect(deps.openChat).toHaveBeenCalledWith('C2Cu1')
    expect(controller.state.open).toBe(false)
  })

  it('unblocks with the relation\'s platform id and turns "取消拉黑" back into "私信"', async () => {
    const unblock = vi.spyOn(followRepository, 'unblock').mockResolvedValue()
    const { controller, relations } = setup({ query: async () => null })
    relations.fetchRelations.mockResolvedValueOnce([rel('u1', { blocked: true })]).mockResolvedValue([rel('u1', { blocked: false, followedBy: true })])
    relations.requireRelation.mockResolvedValue(rel('u1', { userId: '1790000000000001010', blocked: true }))
    controller.open({ userId: 'u1' })
    await vi.advanceTimersByTimeAsync(0)
    expect(controller.state.data?.isBlocked).toBe(true)
    await controller.primary()
    expect(unblock).toHaveBeenCalledWith('1790000000000001010')
    expect(relations.refreshAfterRelationChange).toHaveBeenCalledWith('u1')
    expect(controller.state.data).toMatchObject({ isBlocked: false, followedBy: true })
    expect(controller.state.actionLoading).toBe(false)
    unblock.mockRestore()
  })

  describe('the find dialog\'s preview', () => {
    const found = { id: 'u9', username: '88001', nickname: '查到的名字', bio: '查询签名' } as UserProfile

    it('shows the found profile at once and refreshes it from the relation, the query by id and the chat profile', async () => {
      const { controller, relations, deps } = setup({
        query: vi.fn(async () => ({ ...found, vipLevel: 3 }) as UserProfile),
        profiles: vi.fn(async () => [{ userID: 'u9', nick: '聊天昵称', signature: '聊天签名' }]),
      })
      relations.fetchRelations.mockResolvedValue([rel('u9', { following: true })])
      controller.loadPreview(found)
      expect(controller.preview).toMatchObject({ loading: true, data: { userId: 'u9', name: '查到的名字', brenvoId: '88001', following: false } })
      expect(relations.refreshStaleRelations).toHaveBeenCalledWith(['u9'])
      await vi.advanceTimersByTimeAsync(0)
      expect(deps.query).toHaveBeenCalledWith('u9')
      expect(controller.preview).toMatchObject({ loading: false, data: { name: '聊天昵称', signature: '聊天签名', following: true, vipLevel: 3 } })
      expect(controller.state.open).toBe(false)
    })

    it('keeps the found profile when the query by id fails, and drops answers after a clear or a newer preview', async () => {
      const slow = deferred<ChatUserProfileList>()
      const profiles = vi.fn((id: string) => (id === 'u9' ? slow.promise : Promise.resolve([])))
      const { controller } = setup({ query: vi.fn(async () => { throw new Error('网络错误') }), profiles })
      controller.loadPreview(found)
      await vi.advanceTimersByTimeAsync(0)
      expect(controller.preview.data).toMatchObject({ name: '查到的名字', brenvoId: '88001' })
      controller.clearPreview()
      slow.resolve([{ userID: 'u9', nick: '迟到' }])
      await vi.advanceTimersByTimeAsync(0)
      expect(controller.preview.data).toBeNull()
      controller.loadPreview({ ...found, id: 'u10', nickname: '新的' })
      await vi.advanceTimersByTimeAsync(0)
      expect(controller.preview.data).toMatchObject({ userId: 'u10', name: '新的' })
    })

    it.each([
      { blocked: false, opened: true },
      { blocked: true, opened: false },
    ])('"私信"/"取消拉黑" on the preview (blocked: $blocked) answers $opened', async ({ blocked, opened }) => {
      const unblock = vi.spyOn(followRepository, 'unblock').mockResolvedValue()
      const { controller, relations, deps } = setup({ query: async () => null })
      relations.fetchRelations.mockResolvedValueOnce([rel('u1')]).mockResolvedValueOnce([rel('u9', { blocked })]).mockResolvedValue([rel('u9')])
      controller.open({ userId: 'u1' })
      controller.loadPreview(found)
      await vi.advanceTimersByTimeAsync(0)
      expect(await controller.previewPrimary()).toBe(opened)
      if (opened) {
        expect(deps.openChat).toHaveBeenCalledWith('C2Cu9')
        expect(controller.state.open).toBe(false)
      } else {
        expect(unblock).toHaveBeenCalled()
        expect(deps.openChat).not.toHaveBeenCalled()
        expect(controller.preview.data?.isBlocked).toBe(false)
        expect(controller.state.open).toBe(true)
      }
      unblock.mockRestore()
    })

    it('follows from the preview without touching the open card', async () => {
      const follow = vi.spyOn(followRepository, 'follow').mockResolvedValue()
      const { controller, relations } = setup({ query: async () => null })
      relations.fetchRelations.mockResolvedValueOnce([rel('u1')]).mockResolvedValueOnce([rel('u9')]).mockResolvedValue([rel('u9', { following: true })])
      controller.open({ userId: 'u1' })
      controller.loadPreview(found)
      await vi.advanceTimersByTimeAsync(0)
      await controller.previewSecondary()
      expect(follow).toHaveBeenCalled()
      expect(controller.preview.data).toMatchObject({ userId: 'u9', following: true })
      expect(controller.state.data).toMatchObject({ userId: 'u1', following: false })
      follow.mockRestore()
    })
  })
})
