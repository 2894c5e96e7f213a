import { beforeEach, describe, expect, it } from 'vitest'
import { startStandin } from './app'
import { useStandinForTests } from './testing'

const t = useStandinForTests()

type Answer = { code: number; data?: unknown; msg?: string; rows?: Record<string, unknown>[]; total?: number }

async function call(method: string, path: string, token: string, body?: unknown): Promise<Answer> {
  const response = await fetch(`${t.standin.url}${path}`, {
    method,
    headers: { Authorization: `Bearer ${token}`, ...(body ? { 'Content-Type': 'application/json' } : {}) },
    body: body ? JSON.stringify(body) : undefined,
  })
  return (await response.json()) as Answer
}

async function session(phone: string): Promise<string> {
  const accounts = await t.control<{ id: string; phone: string }[]>('accounts')
  const account = accounts.find((a) => a.phone === phone)!
  return (await t.control<{ access_token: string }>('issue-session', { userId: account.id })).access_token
}

const entry = (fields: Record<string, unknown> = {}) => ({
  gameId: '101',
  serviceType: 'COMPANION',
  zoneId: '1011',
  packageTemplateId: 'P101C1',
  quantity: 1,
  externalOrderNo: 'TB-NEW-0001',
  externalBuyerRef: '李女士',
  requestId: 'cs-1',
  ...fields,
})

describe('the order-service workbench of the stand-in', () => {
  let staff = ''
  beforeEach(async () => {
    await t.control('reset')
    await t.control('home-roles', { phone: '13800000002', roles: ['ORDER_SERVICE'] })
    staff = await session('13800000002')
  })

  it('lists the seeded orders in every filter with their special cases', async () => {
    const all = await call('GET', '/app/staff/order/orders?pageNum=3&pageSize=20', staff)
    expect(all.total).toBeGreaterThanOrEqual(41)
    expect(all.rows?.length).toBe((all.total ?? 0) - 40)
    for (const status of ['PENDING_DISPATCH', 'HALL_OPEN', 'IN_SERVICE', 'SUBMITTED', 'DISPUTE']) {
      expect((await call('GET', `/app/staff/order/orders?status=${status}`, staff)).total).toBeGreaterThan(0)
    }
    const rows = (await call('GET', '/app/staff/order/orders?pageSize=100', staff)).rows ?? []
    expect(rows.some((row) => row.frozen === '1')).toBe(true)
    expect(rows.some((row) => row.externalRefundPending === true && row.orderSource === 'EXTERNAL_CHANNEL')).toBe(true)
    expect(rows.some((row) => row.buyerUserId === null)).toBe(true)
    expect(rows.some((row) => row.split !== null)).toBe(true)
    expect(rows.some((row) => (row.dispute as { evidenceUrls?: string[] } | null)?.evidenceUrls?.length)).toBe(true)
  })

  it('publishes and freezes with events, and refuses without the role', async () => {
    const pending = (await call('GET', '/app/staff/order/orders?status=PENDING_DISPATCH', staff)).rows![0]
    expect((await call('POST', `/app/staff/order/orders/${pending.id}/publish`, staff, {})).code).toBe(200)
    expect((await call('POST', `/app/staff/order/orders/${pending.id}/freeze`, staff, { reason: '核查' })).code).toBe(200)
    const order = (await call('GET', `/app/staff/order/orders/${pending.id}`, staff)).data as Record<string, unknown>
    expect([order.status, order.frozen, order.frozenReason]).toEqual(['HALL_OPEN', '1', '核查'])
    expect((order.events as { title: string }[]).map((e) => e.title)).toEqual(expect.arrayContaining(['发布到接单大厅', '订单冻结']))
    await t.control('home-roles', { phone: '13800000002', roles: [] })
    expect((await call('GET', '/app/staff/order/orders', staff)).code).toBe(403)
  })

  it('books an entry once as an outside inflow, replays its id and refuses it with another body', async () => {
    const first = await call('POST', '/app/staff/order/orders', staff, entry())
    const again = await call('POST', '/app/staff/order/orders', staff, entry())
    expect(first.code).toBe(200)
    expect(again).toEqual(first)
    expect((await call('POST', '/app/staff/order/orders', staff, entry({ externalBuyerRef: '别人' }))).code).toBe(409)
    const created = await t.control<{ status: string; totalAmount: string; orderSource: string }[]>('staff-orders', { externalOrderNo: 'TB-NEW-0001' })
    expect(created.map((o) => [o.status, o.totalAmount, o.orderSource])).toEqual([['HALL_OPEN', '30.00', 'EXTERNAL_CHANNEL']])
    expect((await call('GET', '/app/staff/order/external-check?externalOrderNo=TB-NEW-0001', staff)).data).toMatchObject({ used: true })
    expect((await t.control<{ balanced: boolean }>('money-audit')).balanced).toBe(true)
  })

  it.each([
    ['a used number', entry({ externalOrderNo: 'XY_77810021' }), '该订单号已录入过，请勿重复录单'],
    ['an unclaimable number for an unregistered buyer', entry({ externalOrderNo: '淘宝#123' }), '第三方订单号只能包含字母、数字、_ 和 -，长度 4~64'],
    ['a custom amount out of range', entry({ packageTemplateId: undefined, custom: true, customTitle: '开黑', customAmount: '0.50' }), '订单金额需在 ¥1.00 ~ ¥50000.00 之间'],
    ['a package of another zone', entry({ zoneId: '1012', packageTemplateId: 'P101C2' }), '该套餐不适用于所选区服'],
  ])('refuses %s', async (_name, body, msg) => {
    expect(await call('POST', '/app/staff/order/orders', staff, body)).toMatchObject({ code: 500, msg })
  })

  it('finds buyers by their exact account only', async () => {
    expect((await call('GET', '/app/staff/order/buyer-lookup?account=13800000001', staff)).data).toMatchObject({ nickname: '演示用户一' })
    expect((await call('GET', '/app/staff/order/buyer-lookup?account=1380000000', staff)).code).toBe(404)
  })
})

describe('the demo run of the stand-in', () => {
  it('gives 13800000002 both staff roles from the seed on, also after a reset', async () => {
    const demo = await startStandin({ port: 0, quiet: true, demoStaffRoles: true })
    try {
      const roles = () => (demo.state.areas.get('home') as { roles: Map<string, string[]> }).roles.get('1790000000000000002')
      expect(roles()).toEqual(['ORDER_SERVICE', 'HR_SERVICE'])
      demo.state.resetToSeed()
      expect(roles()).toEqual(['ORDER_SERVICE', 'HR_SERVICE'])
    } finally {
      await demo.close()
    }
  }, 60_000)
})
