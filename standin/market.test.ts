import { describe, expect, it } from 'vitest'
import { useStandinForTests } from './testing'

const t = useStandinForTests()

type Answer = { code: number; data?: unknown; rows?: Record<string, unknown>[]; total?: number; msg?: string }

async function call(path: string, token: string, init: RequestInit = {}): Promise<Answer> {
  const response = await fetch(`${t.standin.url}${path}`, { ...init, headers: { Authorization: `Bearer ${token}`, 'Content-Type': 'application/json' } })
  return (await response.json()) as Answer
}

describe('the marketplace of the stand-in', () => {
  it('lists, filters, ranks and favourites for both demo accounts, and the reset brings the seed back', async () => {
    const [player, provider] = await t.control<{ id: string; publicUserId: string; imUserId: string; username: string }[]>('accounts')
    const token = (await t.control<{ access_token: string }>('issue-session', { userId: player.id })).access_token
    const token2 = (await t.control<{ access_token: string }>('issue-session', { userId: provider.id })).access_token

    const games = (await call('/app/games', token)).data as { id: string; zones: unknown[]; iconUrl: string }[]
    expect(games).toHaveLength(4)
    expect(games.filter((game) => game.zones.length === 0)).toHaveLength(1)
    expect((await fetch(games[0].iconUrl)).headers.get('content-type')).toContain('image/svg+xml')

    const first = await call('/app/providers/page?pageNum=1&pageSize=20', token)
    expect(first.rows).toHaveLength(20)
    expect(first.total).toBeGreaterThanOrEqual(28)
    const all = [...(first.rows ?? []), ...((await call('/app/providers/page?pageNum=2&pageSize=20', token)).rows ?? [])]
    expect(all.find((row) => row.publicUserId === provider.publicUserId)?.imUserId).toBe(provider.imUserId)
    const shops = all.map((row) => row.shop as Record<string, unknown>)
    expect(shops.some((shop) => shop.coverAssetId) && shops.some((shop) => shop.coverUrl) && shops.some((shop) => shop.coverOssId)).toBe(true)

    const filtered = await call('/app/providers/page?pageNum=1&gameId=101&zoneId=1011&serviceType=COACHING', token)
    expect(filtered.rows?.length).toBeGreaterThan(0)
    for (const row of filtered.rows ?? []) expect((row.packages as { gameId: string }[]).some((pkg) => pkg.gameId === '101')).toBe(true)

    expect(((await call('/app/providers/rank?metric=orders&period=day&limit=5', token)).data as unknown[]).length).toBe(5)
    expect(((await call('/app/providers/rank?metric=rating&period=month&limit=50', token)).data as unknown[]).length).toBe(2)
    expect(((await call(`/app/providers/${all[0].publicUserId}/reviews?pageNum=1&pageSize=50`, token)).rows ?? []).length).toBeGreaterThanOrEqual(15)

    expect((await call('/app/provider/favorite', token, { method: 'POST', body: JSON.stringify({ publicUserId: all[1].publicUserId }) })).code).toBe(200)
    expect(((await call(`/app/providers/${all[1].publicUserId}`, token)).data as { favorited: boolean }).favorited).toBe(true)
    expect(((await call(`/app/providers/${all[1].publicUserId}`, token2)).data as { favorited: boolean }).favorited).toBe(false)

    expect(((await call(`/app/providers/${provider.username}`, token)).data as { publicUserId: string }).publicUserId).toBe(provider.publicUserId)
    const reviewsOf = async (id: string) => (await call(`/app/providers/${id}/reviews?pageNum=1&pageSize=50`, token)).rows ?? []
    const ownReviews = await reviewsOf(provider.publicUserId)
    expect(ownReviews.length).toBeGreaterThan(0)
    expect(await reviewsOf(provider.username)).toEqual(ownReviews)

    const tags = (await call(`/app/providers/service-tags?imUserIds=${provider.imUserId},nobody`, token)).data as Record<string, string[]>
    expect(Object.keys(tags)).toEqual([provider.imUserId])

    await t.control('reset')
    expect(((await call(`/app/providers/${all[1].publicUserId}`, token)).data as { favorited: boolean }).favorited).toBe(false)
  })

  it('lists mini programs and plays the weather service with its failure switch', async () => {
    const [player] = await t.control<{ id: string }[]>('accounts')
    const token = (await t.control<{ access_token: string }>('issue-session', { userId: player.id })).access_token
    const list = (await call('/app/miniProgram/list', token)).data as { url?: string }[]
    const web = list.find((entry) => entry.url?.includes('/standin-mini/probe.html'))
    expect(web?.url).toContain('//localhost:')
    const key = '5a1f0c3e-9b7d-4e21-8c4a-2f6d9e0b7a13'
    expect(((await (await fetch(`${t.standin.url}/api/weather/${key}?unit=c`)).json()) as { success: boolean }).success).toBe(true)
    await t.control('weather-mode', { mode: 'error500' })
    expect((await fetch(`${t.standin.url}/api/weather/${key}`)).status).toBe(500)
    await t.control('reset')
    expect((await fetch(`${t.standin.url}/api/weather/${key}`)).status).toBe(200)
  })
})
