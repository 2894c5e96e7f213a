import { describe, expect, it } from 'vitest'
import { useStandinForTests } from './testing'

const t = useStandinForTests()

const call = t.call

describe('platform notices and notification settings of the stand-in', () => {
  it('serve each account its notices, mark, delete, push and reset', async () => {
    const [one, two] = await t.control<{ id: string; phone: string }[]>('accounts')
    const token = (await t.control<{ access_token: string }>('issue-session', { userId: one.id })).access_token
    const other = (await t.control<{ access_token: string }>('issue-session', { userId: two.id })).access_token

    const page = (await call('GET', '/app/notice/page?pageNum=1&pageSize=20', token)).data as { rows: Record<string, unknown>[]; total: number }
    expect(page.total).toBe(5)
    expect(new Set(page.rows.map((r) => r.domain))).toEqual(new Set(['HR', 'ORDER', 'REPORT']))
    expect(page.rows.find((r) => r.receiverRole === 'ORDER_SERVICE')?.targetExtraJson).toContain('groupChatId')
    expect((await call('GET', '/app/notice/unreadCounts', token)).data).toEqual({ total: 3, actionRequired: 2 })
    expect((await call('GET', '/app/notice/domainTotals', token)).data).toEqual({ HR: 1, ORDER: 3, REPORT: 1 })
    expect(((await call('GET', '/app/notice/page?pageNum=1&pageSize=20&readFlag=0&domain=ORDER', token)).data as { total: number }).total).toBe(2)

    await call('POST', `/app/notice/${page.rows[0].id}/read`, token)
    expect(((await call('GET', '/app/notice/unreadCounts', token)).data as { total: number }).total).toBe(2)
    expect((await call('POST', '/app/notice/readAll', token)).code).toBe(200)
    expect(((await call('GET', '/app/notice/unreadCounts', token)).data as { total: number }).total).toBe(0)
    expect(((await call('GET', '/app/notice/unreadCounts', other)).data as { total: number }).total).toBe(3)

    expect((await call('POST', '/app/notice/deleteBatch', token, { ids: Array.from({ length: 101 }, (_, i) => String(i)) })).code).toBe(400)
    await call('POST', '/app/notice/deleteBatch', token, { ids: [page.rows[0].id, page.rows[1].id] })
    expect(((await call('GET', '/app/notice/page?pageNum=1&pageSize=20', token)).data as { total: number }).total).toBe(3)

    const pushed = await t.control<{ id: string; title: string }>('notice-push', { phone: one.phone, title: '新订单', content: '请查看' })
    expect(pushed.title).toBe('新订单')
    expect((await call('GET', '/app/notice/unreadCounts', token)).data).toEqual({ total: 1, actionRequired: 0 })

    await t.control('reset')
    expect(((await call('GET', '/app/notice/page?pageNum=1&pageSize=20', token)).data as { total: number }).total).toBe(5)
  })

  it('keep the notification setting as sent and the conversation records', async () => {
    const [one] = await t.control<{ id: string; phone: string }[]>('accounts')
    const token = (await t.control<{ access_token: string }>('issue-session', { userId: one.id })).access_token
    expect(((await call('GET', '/app/user/notification/sounds', token)).data as unknown[]).length).toBe(8)
    expect((await call('GET', '/app/user/notification/setting', token)).data).toMatchObject({ soundKey: 'sound_8', inAppBannerEnabled: '0' })
    await call('PUT', '/app/user/notification/setting', token, { soundKey: 'sound_3', inAppBannerEnabled: '1' })
    expect(await t.control('notice-setting', { phone: one.phone })).toMatchObject({ soundKey: 'sound_3', inAppBannerEnabled: '1', inAppSoundEnabled: '0' })
    expect((await call('PUT', '/app/user/notification/conversation', token, { conversationId: 'bad id', muted: true })).code).toBe(400)
    await call('PUT', '/app/user/notification/conversation', token, { conversationId: 'c2c_1790000000000000002', muted: true, muteForever: true })
    expect(await t.control('notice-dnd', { phone: one.phone })).toEqual([{ conversationId: 'c2c_1790000000000000002', muted: true, muteForever: true }])
  })
})
