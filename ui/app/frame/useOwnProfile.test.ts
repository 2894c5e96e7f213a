import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { connectHomeChat, resetHomeChatForTests } from '@/core/homeChat'
import { resetStorageForTests, storage, StorageKeys } from '@/core/storage'
import { useOwnProfile } from './useOwnProfile'

const profileChanged = vi.fn()

beforeEach(() => {
  resetStorageForTests()
  profileChanged.mockClear()
  storage.set(StorageKeys.userInfoCache, JSON.stringify({ nickname: '缓存名', username: 'cached' }))
})

afterEach(() => resetHomeChatForTests())

describe('the own profile summary', () => {
  it.each([
    ['a user record in the update', { userInfo: { nickname: '新名字', username: 'fresh' } }, '新名字'],
    ['no record in the update', { other: 1 }, '缓存名'],
    ['no update at all', undefined, '缓存名'],
  ])('with %s reads %s, then the chat profile completes it', async (_name, detail, name) => {
    connectHomeChat({ getMyProfile: async () => ({ avatar: 'https://cdn.example/me.png' }) })
    const own = useOwnProfile({ profileChanged })
    own.reload(detail)
    expect(own.profile.value.name).toBe(name)
    await vi.waitFor(() => expect(own.profile.value.avatar).toBe('https://cdn.example/me.png'))
    expect(own.profile.value.name).toBe(name)
    expect(profileChanged).toHaveBeenCalledTimes(1)
  })

  it('keeps the summary from the record when the chat profile fails', async () => {
    connectHomeChat({ getMyProfile: async () => Promise.reject(new Error('offline')) })
    const own = useOwnProfile({ profileChanged })
    own.readCached()
    await own.applyOwnChatProfile()
    expect(own.profile.value.name).toBe('缓存名')
  })
})
