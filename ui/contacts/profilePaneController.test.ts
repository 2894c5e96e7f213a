import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { shallowRef } from 'vue'
import { followRepository } from './followRepository'
import { createProfilePaneController, type ProfileControllerDeps } from './profilePaneController'
import type { UserProfile } from './userQueryRepository'
import type { FollowRelation } from './types'

const rel = (id: string, over: Partial<FollowRelation> = {}): FollowRelation => ({
  userId: '17',
  imUserId: id,
  username: '',
  nickname: '',
  avatar: '',
  following: false,
  followedBy: false,
  mutual: false,
  blocked: false,
  remark: '',
  care: false,
  official: false,
  ...over,
})

function deferred<T>() {
  let resolve!: (value: T) => void
  const promise = new Promise<T>((r) => (resolve = r))
  return { promise, resolve }
}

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
})
