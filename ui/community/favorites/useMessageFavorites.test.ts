import { afterEach, describe, expect, it, vi } from 'vitest'
import { resetToastsForTests, toast } from '@/core/toast'
import { favoriteRepository } from '../favoriteRepository'
import type { MessageFavorite } from './favoriteModel'
import { useMessageFavorites } from './useMessageFavorites'

vi.mock('@/im', () => ({ imService: { getUserProfiles: async (ids: string[]) => ids.map((userID) => ({ userID, nick: `昵称${userID}`, avatar: '' })) } }))

const favorite = (id: string, elemType = 1, fromUserId = 'u1') => ({ id, elemType, fromUserId, fromName: '旧名', summary: id }) as MessageFavorite
const page = (items: MessageFavorite[], total = items.length) => ({ items, total })

afterEach(() => {
  vi.restoreAllMocks()
  resetToastsForTests()
})

describe('useMessageFavorites', () => {
  it('drops the page of a filter the user has left, and selects the first favourite of the one shown', async () => {
    let answerAll: (value: ReturnType<typeof page>) => void = () => {}
    vi.spyOn(favoriteRepository, 'page')
      .mockReturnValueOnce(new Promise((resolve) => (answerAll = resolve)))
      .mockResolvedValueOnce(page([favorite('p1', 3), favorite('p2', 3)]))
    const favorites = useMessageFavorites()
    const first = favorites.load(false)
    favorites.pick(3)
    await vi.waitFor(() => expect(favorites.items.value.map((item) => item.id)).toEqual(['p1', 'p2']))
    answerAll(page([favorite('t1'), favorite('t2'), favorite('t3')]))
    await first
    expect([favorites.items.value.map((item) => item.id), favorites.selectedId.value, favorites.loading.value]).toEqual([['p1', 'p2'], 'p1', false])
  })

  it('adds the next page without repeating a favourite, and knows when all are there', async () => {
    vi.spyOn(favoriteRepository, 'page')
      .mockResolvedValueOnce(page([favorite('a'), favorite('b')], 3))
      .mockResolvedValueOnce(page([favorite('b'), favorite('c')], 3))
    const favorites = useMessageFavorites()
    await favorites.load(false)
    expect(favorites.finished.value).toBe(false)
    await favorites.load(true)
    expect(favorites.items.value.map((item) => item.id)).toEqual(['a', 'b', 'c'])
    expect(favorites.finished.value).toBe(true)
  })

  it.each([
    ['a middle favourite', 'b', 'c'],
    ['the last favourite', 'c', 'b'],
  ])('selects the next favourite after deleting %s, and lowers the counts', async (_name, deleted, next) => {
    vi.spyOn(favoriteRepository, 'page').mockResolvedValue(page([favorite('a'), favorite('b', 3), favorite('c', 3)]))
    vi.spyOn(favoriteRepository, 'counts').mockResolvedValue({ total: 3, text: 1, image: 2, voice: 0, video: 0, file: 0, location: 0 } as never)
    vi.spyOn(favoriteRepository, 'delete').mockResolvedValue()
    const favorites = useMessageFavorites()
    favorites.refresh()
    await vi.waitFor(() => expect(favorites.counts.value).not.toBeNull())
    await vi.waitFor(() => expect(favorites.items.value).toHaveLength(3))
    favorites.selectedId.value = deleted
    await favorites.remove(favorites.items.value.find((item) => item.id === deleted)!)
    expect([favorites.selectedId.value, favorites.total.value, favorites.counts.value?.total]).toEqual([next, 2, 2])
    expect(toast.state.items.map((item) => item.message)).toEqual(['已取消收藏'])
  })

  it('shows the sender by the current profile once it is in', async () => {
    vi.spyOn(favoriteRepository, 'page').mockResolvedValue(page([favorite('a', 1, 'u7')]))
    const favorites = useMessageFavorites()
    await favorites.load(false)
    await vi.waitFor(() => expect(favorites.sender(favorites.items.value[0]).name).toBe('昵称u7'))
  })
})
