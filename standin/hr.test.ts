import { describe, expect, it } from 'vitest'
import { useStandinForTests } from './testing'

const t = useStandinForTests()

interface Answer {
  code: number
  msg?: string
  data?: unknown
  rows?: Record<string, unknown>[]
  total?: number
}

async function call(method: string, path: string, token: string, body?: unknown): Promise<Answer> {
  const response = await fetch(`${t.standin.url}${path}`, {
    method,
    headers: { Authorization: `Bearer ${token}`, 'Content-Type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  })
  return (await response.json()) as Answer
}

/** The second demo account is the HR advisor: tests grant the role themselves. */
async function tokens() {
  const [player, staff] = await t.control<{ id: string; phone: string }[]>('accounts')
  await t.control('home-roles', { phone: staff.phone, roles: ['HR_SERVICE'] })
  const token = async (userId: string) => (await t.control<{ access_token: string }>('issue-session', { userId })).access_token
  // Tests start without the demo run's staff roles: the advisor is granted hers here.
  await t.control('home-roles', { phone: staff.phone, roles: ['HR_SERVICE'] })
  return { player: await token(player.id), staff: await token(staff.id), playerPhone: player.phone }
}

describe('the HR workbench of the stand-in', () => {
  it('answers only HR staff: the advisor, and a player once the role is given', async () => {
    const { player, staff, playerPhone } = await tokens()
    expect((await call('GET', '/app/staff/hr/me', staff)).code).toBe(200)
    expect((await call('GET', '/app/staff/hr/summary', player)).code).toBe(403)
    await t.control('home-roles', { phone: playerPhone, roles: ['HR_SERVICE'] })
    expect((await call('GET', '/app/staff/hr/applications', player)).total).toBeGreaterThan(0)
  })

  it('starts the communication of an assigned application once, and then lets the advisor set up its contract', async () => {
    const { staff } = await tokens()
    const list = await call('GET', '/app/staff/hr/applications?status=ASSIGNED', staff)
    const assigned = list.rows![0]
    const id = String(assigned.id)
    expect((await call('GET', `/app/staff/hr/applications/${id}/im-target`, staff)).code).toBe(400)
    expect((await call('POST', `/app/staff/hr/applications/${id}/actions`, staff, { action: 'START_COMMUNICATION', version: Number(assigned.version) - 1 })).code).toBe(409)
    expect((await call('POST', `/app/staff/hr/applications/${id}/actions`, staff, { action: 'START_COMMUNICATION', version: assigned.version })).code).toBe(200)
    const detail = (await call('GET', `/app/staff/hr/applications/${id}`, staff)).data as Record<string, unknown>
    expect(detail.status).toBe('COMMUNICATING')
    expect((await call('GET', `/app/staff/hr/applications/${id}/im-target`, staff)).data).toMatchObject({ imUserId: expect.any(String) })

    const broken = await call('POST', `/app/staff/hr/applications/${id}/initial-contract`, staff, { applicationId: id, contractType: 'INITIAL', startTime: '2026-12-16 00:00', endTime: '2026-12-16T23:59:59.000', attachmentOssIds: [], submit: false })
    expect(broken).toMatchObject({ code: 400, msg: '合同日期格式不正确' })
    const created = await call('POST', `/app/staff/hr/applications/${id}/initial-contract`, staff, { applicationId: id, contractType: 'INITIAL', startTime: '2026-12-16T00:00:00.000', endTime: '2026-12-16T23:59:59.000', attachmentOssIds: [], submit: false })
    expect(created.code).toBe(200)
    const contract = (await call('GET', `/app/staff/hr/applications/${id}/initial-contract`, staff)).data as Record<string, unknown>
    expect(contract).toMatchObject({ id: created.data, status: 'DRAFT', startTime: '2026-12-16 00:00:00', endTime: '2026-12-16 23:59:59' })
    expect(((await call('GET', `/app/staff/hr/applications/${id}`, staff)).data as Record<string, unknown>).status).toBe('CONTRACT_PENDING')
  })

  it('adjusts the level of an active membership only, and returns to the seed on reset', async () => {
    const { staff } = await tokens()
    const relations = (await call('GET', '/app/staff/hr/relations', staff)).rows!
    const details = await Promise.all(relations.map(async (r) => (await call('GET', `/app/staff/hr/relations/${String(r.id)}`, staff)).data as { relation: { id: string }; member: { vipActive: boolean; vipLevel: number } | null }))
    const active = details.find((d) => d.member?.vipActive)!
    const lapsed = details.find((d) => d.member && !d.member.vipActive)!
    expect((await call('PUT', `/app/staff/hr/relations/${lapsed.relation.id}/vip-level`, staff, { vipLevel: 3 })).code).toBe(400)
    expect((await call('PUT', `/app/staff/hr/relations/${active.relation.id}/vip-level`, staff, { vipLevel: 3, reason: '表现优秀' })).code).toBe(200)
    expect(((await call('GET', `/app/staff/hr/relations/${active.relation.id}`, staff)).data as typeof active).member?.vipLevel).toBe(3)
    await t.control('reset')
    await t.control('home-roles', { phone: '13800000002', roles: ['HR_SERVICE'] })
    expect(((await call('GET', `/app/staff/hr/relations/${active.relation.id}`, staff)).data as typeof active).member?.vipLevel).toBe(active.member!.vipLevel)
  })
})
