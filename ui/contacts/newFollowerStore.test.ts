import { beforeEach, describe, expect, it } from 'vitest'
import { useBrowserRuntimeForTests } from '@/core/shell/fake'
import { resetStorageForTests, storage } from '@/core/storage'
import { createNewFollowerStore } from './newFollowerStore'

let store: ReturnType<typeof createNewFollowerStore>
beforeEach(() => {
  useBrowserRuntimeForTests()
  resetStorageForTests()
  localStorage.clear()
  store = createNewFollowerStore()
})

const stored = (prefix: string) => JSON.parse(storage.get(`${prefix}::me`) ?? 'null')

describe('newFollowerStore', () => {
  it('takes the first full list as the baseline and marks exactly the later newcomers', () => {
    store.bindAccount(' me ')
    store.reconcile(['a', 'b'])
    expect(store.count.value).toBe(0)
    store.reconcile(['a', 'b', 'c', ' d ', 'd', ''])
    expect(store.unseenIds.value).toEqual(['c', 'd'])
    store.reconcile(['a', 'd'])
    expect(store.unseenIds.value).toEqual(['d'])
    expect(stored('social_unseen_followers_v1')).toEqual(['d'])
    expect(stored('social_known_followers_v1')).toEqual(['a', 'd'])
  })

  it('adds a reported follower once, and nothing for an id already known', () => {
    store.bindAccount('me')
    store.reconcile(['a'])
    store.applyChange(['a'], true)
    store.applyChange(['b', 'b'], true)
    store.applyChange(['b'], true)
    expect(store.unseenIds.value).toEqual(['b'])
    store.applyChange(['b'], false)
    expect(store.count.value).toBe(0)
  })

  it('ignores everything while unbound and writes nothing on reset', () => {
    store.reconcile(['a'])
    store.applyChange(['b'], true)
    expect(store.count.value).toBe(0)
    expect(storage.keys().filter((k) => k.startsWith('social_'))).toEqual([])
    store.bindAccount('me')
    store.reconcile(['a'])
    store.reconcile(['a', 'b'])
    store.reset()
    expect(store.count.value).toBe(0)
    expect(stored('social_unseen_followers_v1')).toEqual(['b'])
  })

  it('restores the unseen list of the account and marks them seen', () => {
    storage.set('social_unseen_followers_v1::me', '["x", " ", 5]')
    storage.set('social_known_followers_v1::me', 'not json')
    store.bindAccount('me')
    expect(store.unseenIds.value).toEqual(['x', '5'])
    expect(store.isUnseen(' x ')).toBe(true)
    store.markSeen()
    expect(stored('social_unseen_followers_v1')).toEqual([])
    // A corrupt known list reads as an empty baseline, so every follower of the next list is new.
    store.reconcile(['p', 'q'])
    expect(store.unseenIds.value).toEqual(['p', 'q'])
  })
})
