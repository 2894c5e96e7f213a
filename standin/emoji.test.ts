import { beforeEach, describe, expect, it } from 'vitest'
import { storage, StorageKeys } from '../ui/core/storage'
import { emojiRepository, resetEmojiRepositoryForTests } from '../ui/chat/emoji/emojiRepository'
import { useStandinForTests } from './testing'

const t = useStandinForTests()
const DEMO1 = '1790000000000000001'
const DEMO2 = '1790000000000000002'
const PRICED = '1790000000000000102'
const STARS = '1790000000000000104'
const BIG = '1790000000000000103'

async function signIn(userId: string): Promise<void> {
  await t.storeSession(userId)
  storage.set(StorageKeys.activeUserId, userId)
}

describe('the sticker area of the stand-in with the real repository', () => {
  beforeEach(async () => {
    await t.control('reset')
    resetEmojiRepositoryForTests()
  })

  it('gives each demo account its own favourites and panel, also after a switch in the same page', async () => {
    await signIn(DEMO1)
    const first = await emojiRepository.fetchFavorites()
    const firstTabs = await emojiRepository.fetchTabs()
    await signIn(DEMO2)
    const second = await emojiRepository.fetchFavorites()
    expect(first.map((s) => s.id)).not.toEqual(second.map((s) => s.id))
    expect(second.every((s) => /^\d{19}$/.test(s.id))).toBe(true)
    expect(firstTabs.map((tab) => tab.type)).toEqual(['default', 'favorite', 'pack'])
  })

  it('buys a priced pack into the panel, and a refused purchase changes nothing', async () => {
    await signIn(DEMO1)
    await t.control('emoji-fail-next-purchase', { msg: '余额不足，请先充值' })
    await expect(emojiRepository.purchasePack(STARS)).rejects.toThrow('余额不足，请先充值')
    expect((await t.control<{ owned: string[] }>('emoji-user', { userId: DEMO1 })).owned).not.toContain(STARS)
    await emojiRepository.purchasePack(PRICED)
    const pack = (await emojiRepository.fetchStorePacks()).find((p) => p.id === PRICED)
    expect(pack).toMatchObject({ priceCents: 990, purchased: true, addedToPanel: true })
    expect((await emojiRepository.fetchTabs()).some((tab) => tab.packId === PRICED)).toBe(true)
  })

  it('books the price of a pack once: buying a pack already owned charges nothing', async () => {
    await signIn(DEMO1)
    const beans = `consumption:${DEMO1}`
    const before = (await t.control<{ balances: Record<string, number> }>('money-audit')).balances[beans]
    await emojiRepository.purchasePack(PRICED)
    await emojiRepository.purchasePack(PRICED)
    const after = await t.control<{ balanced: boolean; balances: Record<string, number> }>('money-audit')
    expect(after.balanced).toBe(true)
    expect(after.balances[beans] - before).toBe(-990)
  })

  it('serves a pack of 50 stickers whose pictures carry CORS', async () => {
    await signIn(DEMO1)
    const stickers = await emojiRepository.fetchPackStickers(BIG)
    expect(stickers).toHaveLength(50)
    const response = await fetch(stickers[0].url)
    expect(response.headers.get('content-type')).toBe('image/png')
    expect(response.headers.get('access-control-allow-origin')).toBeTruthy()
    const animated = await emojiRepository.fetchPackStickers(PRICED)
    expect(animated.map((s) => s.assetType)).toEqual(expect.arrayContaining(['image/gif', 'image/webp', 'image/png']))
  })

  it('adds and removes a favourite', async () => {
    await signIn(DEMO1)
    const before = (await emojiRepository.fetchFavorites()).length
    await emojiRepository.addFavorite('2790000000000002010')
    expect((await emojiRepository.fetchFavorites())[0].id).toBe('2790000000000002010')
    await emojiRepository.removeFavorite('2790000000000002010')
    expect(await emojiRepository.fetchFavorites()).toHaveLength(before)
  })
})
