import { flushPromises, mount } from '@vue/test-utils'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { defineComponent } from 'vue'
import { useBrowserRuntimeForTests } from '@/core/shell/fake'
import { toast } from '@/core/toast'
import { EMPTY_INCOME_SUMMARY, walletRepository, type WalletStatus } from '@/wallet'
import MeWalletView from './MeWalletView.vue'
import { walletStatusOf } from '../testWallet'

const status = (patch: Partial<WalletStatus> = {}) => walletStatusOf({ balanceCents: 128850, realName: '张三', ...patch })

// The income panel loads on first use: its stand-in takes the request the page hands it.
const IncomePanelStub = defineComponent({ name: 'WalletIncomePanel', props: { withdrawRequest: { type: Number, default: 0 } }, render: () => null })
const stubs = { WalletBalanceLogs: true, WalletIncomePanel: IncomePanelStub, WalletRechargeDialog: true }

beforeEach(() => {
  useBrowserRuntimeForTests()
  vi.spyOn(walletRepository, 'loadIncomeSummary').mockResolvedValue({ ...EMPTY_INCOME_SUMMARY })
})

afterEach(() => {
  vi.restoreAllMocks()
  document.body.innerHTML = ''
})

async function mountWith(answer: WalletStatus | Error, props: Record<string, unknown> = {}) {
  if (answer instanceof Error) vi.spyOn(walletRepository, 'status').mockRejectedValue(answer)
  else vi.spyOn(walletRepository, 'status').mockResolvedValue(answer)
  const wrapper = mount(MeWalletView, { props, global: { stubs } })
  await flushPromises()
  // The parts the page loads on first use (the opening steps).
  await vi.dynamicImportSettled()
  await flushPromises()
  return wrapper
}

describe('the wallet page', () => {
  it.each<[string, WalletStatus | Error, string]>([
    ['switched off', status({ enabled: false }), '钱包功能暂未开放'],
    ['frozen', status({ state: 'frozen' }), '钱包已冻结'],
    ['under review', status({ state: 'reviewing', kycState: 'pending' }), '实名认证审核中'],
    ['not opened', status({ state: 'notOpened', kycState: 'none', fundPasswordSet: false }), '三步开通你的钱包'],
    ['failing', new Error('服务维护中'), '钱包加载失败'],
  ])('%s', async (_name, answer, text) => {
    const wrapper = await mountWith(answer)
    expect(wrapper.text()).toContain(text)
    expect(wrapper.find('[data-testid=wallet-usable]').exists()).toBe(false)
  })

  it('shows the balance in cents as yuan when usable', async () => {
    const wrapper = await mountWith(status())
    expect(wrapper.find('[data-testid=wallet-balance]').text()).toContain('1288.50')
    expect(wrapper.find('[data-testid=wallet-income]').exists()).toBe(false)
  })

  it('only toasts for "withdraw" without visible income', async () => {
    const info = vi.spyOn(toast, 'info')
    const wrapper = await mountWith(status(), { initialAction: 'withdraw' })
    expect(info).toHaveBeenCalledWith('提现仅限大神与订单客服的收益账户')
    expect(wrapper.findComponent({ name: 'WalletIncomePanel' }).exists()).toBe(false)
  })

  it('opens the income tab and asks for a withdrawal when income is visible', async () => {
    vi.mocked(walletRepository.loadIncomeSummary).mockResolvedValue({ ...EMPTY_INCOME_SUMMARY, visible: true })
    const wrapper = await mountWith(status(), { initialAction: 'withdraw' })
    const panel = wrapper.findComponent({ name: 'WalletIncomePanel' })
    expect(panel.exists()).toBe(true)
    expect(panel.props('withdrawRequest')).toBe(1)
  })
})
