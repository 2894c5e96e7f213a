import { describe, expect, it } from 'vitest'
import { useStandinForTests } from './testing'

const t = useStandinForTests()

async function get(path: string, token: string): Promise<{ code: number; data?: unknown; msg?: string }> {
  const response = await fetch(`${t.standin.url}${path}`, { headers: { Authorization: `Bearer ${token}` } })
  return (await response.json()) as { code: number; data?: unknown }
}

describe('the home endpoints of the stand-in', () => {
  it('answer per demo account and follow the controls until the reset returns the seeds', async () => {
    const accounts = await t.control<{ id: string; phone: string }[]>('accounts')
    const [player, provider] = accounts
    const playerToken = (await t.control<{ access_token: string }>('issue-session', { userId: player.id })).access_token
    const providerToken = (await t.control<{ access_token: string }>('issue-session', { userId: provider.id })).access_token

    expect((await get('/app/provider/identity', playerToken)).data).toBe(false)
    expect((await get('/app/provider/identity', providerToken)).data).toBe(true)
    // The onboarding area adds the provider application eligibility to the same answer.
    const eligible = { realNameVerified: true, walletActive: true, providerApplicationAllowed: true, providerApplicationBlockReason: '' }
    expect((await get('/app/staff/capabilities', playerToken)).data).toEqual({ staff: false, roles: [], capabilities: [], ...eligible })

    await t.control('home-roles', { phone: '13800000001', roles: ['order_service'] })
    await t.control('home-provider', { phone: '13800000002', provider: false })
    await t.control('home-check-update', { data: 'not an object' })
    await t.control('probe-status', { status: 503 })
    expect((await get('/app/staff/capabilities', playerToken)).data).toEqual({ staff: true, roles: ['ORDER_SERVICE'], capabilities: [], ...eligible })
    expect((await get('/app/provider/identity', providerToken)).data).toBe(false)
    expect((await get('/app/setting/checkUpdate', playerToken)).data).toBe('not an object')

    const areas = await t.control<string[]>('reset')
    expect(areas).toEqual(expect.arrayContaining(['auth', 'core', 'home', 'security']))
    expect((await get('/app/staff/capabilities', playerToken)).data).toEqual({ staff: false, roles: [], capabilities: [], ...eligible })
    expect((await get('/app/provider/identity', providerToken)).data).toBe(true)
    expect((await get('/app/setting/checkUpdate', playerToken)).data).toMatchObject({ hasUpdate: expect.any(Boolean) })
    expect(t.standin.state.probeStatus).toBe(200)
    expect((await get('/app/community/notice/unreadCounts', playerToken)).data).toMatchObject({ counts: { like: 1, comment: 2 } })
    expect((await get('/app/group/canCreate', playerToken)).code).toBe(200)
  })

  it('refuses controls for unknown accounts', async () => {
    await expect(t.control('home-roles', { phone: '19900000000', roles: [] })).rejects.toThrow('unknown account')
  })
})
