import { describe, expect, it } from 'vitest'
import { applyRoleGuards, badgeText, HR_ROLE_WITHDRAWN, ORDER_ROLE_WITHDRAWN, topRail, type GuardState, type HomeTab } from './homeTabs'

const base = { isOrderService: false, isHr: false, isProvider: false, hallPinned: false, orderOverride: false, deskOverride: false }
const state = (tab: HomeTab, over: Partial<GuardState> = {}): GuardState => ({ ...base, tab, ...over })

describe('role guards', () => {
  it.each([
    // role before, role after, tab, override → tab, warning
    ['order role withdrawn on its workbench', { isOrderService: true }, {}, 'order-workbench', false, 'chats', ORDER_ROLE_WITHDRAWN],
    ['order workbench opened by override without the role', {}, {}, 'order-workbench', true, 'order-workbench', ''],
    ['order workbench without role or override, never had it', {}, {}, 'order-workbench', false, 'chats', ''],
    ['order role kept', { isOrderService: true }, { isOrderService: true }, 'order-workbench', false, 'order-workbench', ''],
    ['HR role withdrawn on its workbench', { isHr: true }, {}, 'hr-workbench', false, 'chats', HR_ROLE_WITHDRAWN],
    ['HR role withdrawn elsewhere', { isHr: true }, {}, 'masters', false, 'masters', ''],
    ['provider lost on the desk', { isProvider: true }, {}, 'provider-desk', false, 'me', ''],
    ['desk opened with a pending identity', {}, {}, 'provider-desk', true, 'provider-desk', ''],
    ['provider lost on the hall', { isProvider: true, hallPinned: true }, { hallPinned: true }, 'provider-hall', false, 'me', ''],
    ['hall unpinned while shown', { isProvider: true, hallPinned: true }, { isProvider: true }, 'provider-hall', false, 'provider-desk', ''],
  ] as const)('%s', (_name, before, after, tab, override, expectedTab, warning) => {
    const previous = state(tab, { ...before, orderOverride: tab === 'order-workbench' && override, deskOverride: tab === 'provider-desk' && override })
    const now = state(tab, { ...after, orderOverride: tab === 'order-workbench' && override, deskOverride: tab === 'provider-desk' && override })
    const outcome = applyRoleGuards(now, previous)
    expect([outcome.tab, outcome.warning]).toEqual([expectedTab, warning])
  })

  it('warns of nothing while the roles are being reset', () => {
    const outcome = applyRoleGuards(state('order-workbench'), state('order-workbench', { isOrderService: true }), true)
    expect(outcome).toMatchObject({ tab: 'chats', warning: '' })
  })

  it('a confirmed role clears its override', () => {
    expect(applyRoleGuards(state('order-workbench', { isOrderService: true, orderOverride: true }), null).orderOverride).toBe(false)
    expect(applyRoleGuards(state('provider-desk', { isProvider: true, deskOverride: true }), null).deskOverride).toBe(false)
  })
})

describe('the rail', () => {
  it('shows the role tabs only to accounts with the role', () => {
    const plain = topRail({ isOrderService: false, isHr: false, isProvider: false, hallPinned: true }).map((entry) => entry.label)
    expect(plain).toEqual(['首页', '消息', '联系人', '社区'])
    const all = topRail({ isOrderService: true, isHr: true, isProvider: true, hallPinned: true }).map((entry) => entry.label)
    expect(all).toEqual(['首页', '消息', '联系人', '社区', '大神中心', '接单大厅', '订单', '人事'])
    expect(topRail({ isOrderService: false, isHr: false, isProvider: false, hallPinned: true }).some((e) => e.tab === 'provider-hall')).toBe(false)
  })

  it.each([
    [0, ''],
    [-3, ''],
    [1, '1'],
    [99, '99'],
    [100, '99+'],
  ])('badge %d reads "%s"', (count, text) => {
    expect(badgeText(count)).toBe(text)
  })
})
