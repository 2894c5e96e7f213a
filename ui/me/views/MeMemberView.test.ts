import { flushPromises, mount } from '@vue/test-utils'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { useBrowserRuntimeForTests } from '@/core/shell/fake'
import { toast } from '@/core/toast'
import { type MemberConfig, membershipService, type ProviderEntitlementView, resetMembershipCache } from '@/wallet'
import MeMemberView from './MeMemberView.vue'

const config = (me: Partial<MemberConfig['me']> = {}, patch: Partial<MemberConfig> = {}): MemberConfig => ({
  levels: [
    { level: 1, name: '青铜', iconUrl: null, benefits: [{ code: 'vip_badge', title: '专属标识' }, { code: 'custom', title: '其他' }] },
    { level: 2, name: '白银', iconUrl: null, benefits: [] },
  ],
  plans: [
    { id: 'p1', title: '月卡', vipLevel: 1, duration: 1, durationUnit: 'month', priceCents: 1990, originalPriceCents: null, firstPriceCents: 990, firstPurchase: true },
    { id: 'p2', title: '月卡', vipLevel: 2, duration: 1, durationUnit: 'month', priceCents: 3990, originalPriceCents: null, firstPriceCents: null, firstPurchase: false },
  ],
  channels: [{ code: 'balance' }],
  me: { vipLevel: 0, vipActive: false, vipExpireTime: null, firstPurchaseEligible: true, ...me },
  ...patch,
})

const entitlement = (patch: Partial<ProviderEntitlementView> = {}): ProviderEntitlementView => ({
  provider: true,
  levelName: '青铜',
  vipActive: true,
  vipLevel: 1,
  maxGames: 3,
  maxServicesPerGame: 2,
  usedGames: 1,
  usedDirections: 2,
  hasGrace: false,
  memberRequired: false,
  ...patch,
})

const stubs = { MemberPurchaseDialog: true, MemberQrPayDialog: true, MemberLegalDialog: true, FundPasswordDialog: true }

beforeEach(() => {
  useBrowserRuntimeForTests()
  resetMembershipCache()
})

afterEach(() => {
  vi.restoreAllMocks()
  document.body.innerHTML = ''
})

async function mountWith(answer: MemberConfig | Error, view: ProviderEntitlementView | Error = entitlement()) {
  if (answer instanceof Error) vi.spyOn(membershipService, 'load').mockRejectedValue(answer)
  else vi.spyOn(membershipService, 'load').mockResolvedValue(answer)
  if (view instanceof Error) vi.spyOn(membershipService, 'providerEntitlement').mockRejectedValue(view)
  else vi.spyOn(membershipService, 'providerEntitlement').mockResolvedValue(view)
  const wrapper = mount(MeMemberView, { global: { stubs } })
  await flushPromises()
  return wrapper
}

describe('the member page', () => {
  it.each<[string, MemberConfig, string]>([
    ['active', config({ vipLevel: 2, vipActive: true, vipExpireTime: new Date(2027, 2, 5) }), '白银 · 有效期至 2027.03.05'],
    ['inactive', config(), '尚未开通'],
  ])('heads an %s membership with its state', async (_name, answer, text) => {
    const wrapper = await mountWith(answer)
    expect(wrapper.find('[data-testid=member-subtitle]').text()).toBe(text)
  })

  it('heads the page with its purpose before the first answer', async () => {
    vi.spyOn(membershipService, 'load').mockReturnValue(new Promise(() => {}))
    vi.spyOn(membershipService, 'providerEntitlement').mockResolvedValue(entitlement())
    const wrapper = mount(MeMemberView, { global: { stubs } })
    await flushPromises()
    expect(wrapper.find('[data-testid=member-subtitle]').text()).toBe('大神权益开通、续费与额度')
  })

  it.each<[string, ProviderEntitlementView | Error, string[], string[]]>([
    ['a provider', entitlement(), ['青铜 · 大神服务额度', '最多 3 个游戏 · 每个游戏最多 2 个服务', '当前已使用 1 个游戏、2 个服务方向'], ['开通权益后才能接单', '宽限期']],
    ['a non-provider', entitlement({ provider: false, levelName: '未开通权益' }), ['未开通权益 · 大神服务额度', '最多 3 个游戏'], ['当前已使用']],
    ['a provider who must be a member', entitlement({ vipActive: false, memberRequired: true }), ['开通权益后才能接单，未开通期间主页不在大神列表展示。'], ['宽限期']],
    ['a member of an active provider that needs none', entitlement({ vipActive: true, memberRequired: true }), ['当前已使用'], ['开通权益后才能接单']],
    ['a grace period', entitlement({ hasGrace: true }), ['当前方向已超额，请在宽限期内续费或选择保留方向。'], ['开通权益后才能接单']],
    ['no entitlement', new Error('down'), ['大神服务权益暂时无法获取，请稍后重试'], ['大神服务额度']],
  ])('shows the service quota for %s', async (_name, view, shown, hidden) => {
    const wrapper = await mountWith(config(), view)
    const quota = wrapper.find('[data-testid=member-quota]').text()
    for (const text of shown) expect(quota).toContain(text)
    for (const text of hidden) expect(quota).not.toContain(text)
  })

  it.each<[string, MemberConfig, string, string]>([
    ['an inactive member', config(), '开通权益', '¥9.9'],
    ['an active member', config({ vipLevel: 1, vipActive: true, vipExpireTime: new Date(2027, 0, 1) }), '续费权益', '¥9.9'],
    ['no payment channel', config({}, { channels: [] }), '暂无支付方式', '¥9.9'],
    ['no plan', config({}, { plans: [] }), '暂无支付方式', '--'],
  ])('offers the purchase to %s', async (_name, answer, button, price) => {
    const wrapper = await mountWith(answer)
    expect(wrapper.find('[data-testid=member-buy]').text()).toBe(button)
    expect(wrapper.find('.member-host__footer').text()).toContain(price)
  })

  it('shows a first-purchase price with the renewal price', async () => {
    const wrapper = await mountWith(config())
    expect(wrapper.find('.member-host__plans').text()).toContain('首开价 · 续费¥19.9')
  })

  it('toasts a failure with nothing loaded and offers a retry', async () => {
    const error = vi.spyOn(toast, 'error')
    const wrapper = await mountWith(new Error('维护中'))
    expect(error).toHaveBeenCalledWith('维护中')
    expect(wrapper.find('[data-testid=member-retry]').text()).toBe('暂无权益配置，点击重试')
  })

  it('keeps the shown page silently when a reload fails', async () => {
    const wrapper = await mountWith(config())
    const error = vi.spyOn(toast, 'error')
    vi.mocked(membershipService.load).mockRejectedValue(new Error('维护中'))
    await wrapper.find('.member-host__head button').trigger('click')
    await flushPromises()
    expect(error).not.toHaveBeenCalled()
    expect(wrapper.find('[data-testid=member-buy]').exists()).toBe(true)
  })
})
