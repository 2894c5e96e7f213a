import { mount } from '@vue/test-utils'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { installFakeBridge, uninstallFakeBridge, useBrowserRuntimeForTests } from '@/core/shell/fake'
import { resetToastsForTests, toast } from '@/core/toast'
import MinorModeHost from './components/MinorModeHost.vue'
import { youthModeGuard } from '@/core/youth/youthModeGuard'
import { youthModeHostStore } from '@/core/youth/youthModeHostStore'
import { youthModeRepository } from '@/core/youth/youthModeRepository'
import { youthModeStore } from '@/core/youth/youthModeStore'
import { defaultYouthStatus } from '@/core/youth/youthModeStatus'

beforeEach(() => {
  useBrowserRuntimeForTests()
  resetToastsForTests()
})

afterEach(() => {
  youthModeHostStore.setHostMounted(false)
  youthModeStore.reset()
  uninstallFakeBridge()
  vi.restoreAllMocks()
})

describe('the youth-mode host store', () => {
  it('never leaves a prompt or a setup hanging', async () => {
    expect(await youthModeHostStore.showPrompt('daily')).toBe(false)
    youthModeHostStore.setHostMounted(true)
    const first = youthModeHostStore.showPrompt('daily')
    const second = youthModeHostStore.showPrompt('forced')
    expect(await first).toBe(false)
    expect(youthModeHostStore.prompt).toBe('forced')
    const setup = youthModeHostStore.openPasswordSetup()
    youthModeHostStore.openPage()
    expect(youthModeHostStore.pageOpen).toBe(true)
    youthModeHostStore.setHostMounted(false)
    expect(await second).toBe(false)
    expect(await setup).toBe(false)
    expect(youthModeHostStore.pageOpen).toBe(false)
  })

  it('without a host asks the main window to open the page', () => {
    const bridge = installFakeBridge({ label: 'modal-settings' })
    youthModeHostStore.openPage()
    expect(bridge.callsOf('plugin:event|emit').map((call) => call.args)).toEqual([{ event: 'bv:minor-mode-open-request', payload: {} }])
    expect(youthModeHostStore.pageOpen).toBe(false)
  })
})

describe('the youth-mode guard', () => {
  it('lets actions through while the state is unknown: the server enforces', () => {
    const warning = vi.spyOn(toast, 'warning')
    expect(youthModeGuard.blocks('下单')).toBe(false)
    expect(youthModeGuard.blocksWithdraw()).toBe(false)
    expect(warning).not.toHaveBeenCalled()
  })

  it('refuses restricted actions while the mode is on, and withdrawals while forced', async () => {
    vi.spyOn(youthModeRepository, 'status').mockResolvedValue({ ...defaultYouthStatus(), enabled: true, forced: true })
    await youthModeStore.load()
    const warning = vi.spyOn(toast, 'warning')
    expect(youthModeGuard.blocks('打开小程序')).toBe(true)
    expect(youthModeGuard.blocksWithdraw()).toBe(true)
    expect(warning.mock.calls.map((call) => call[0])).toEqual(['青少年模式下暂不支持打开小程序', '根据实名信息你未满 18 周岁，暂不能提现'])
  })

  it('opens the page when the daily invitation is accepted, once a day', async () => {
    vi.spyOn(youthModeRepository, 'status').mockResolvedValue({ ...defaultYouthStatus(), promptEnabled: true })
    await youthModeStore.load()
    youthModeHostStore.setHostMounted(true)
    const shown = youthModeGuard.maybeShowDailyPrompt()
    expect(youthModeHostStore.prompt).toBe('daily')
    youthModeHostStore.resolvePrompt(true)
    await shown
    expect(youthModeHostStore.pageOpen).toBe(true)
    youthModeHostStore.closePage()
    await youthModeGuard.maybeShowDailyPrompt()
    expect(youthModeHostStore.prompt).toBeNull()
  })
})

describe('the youth-mode host', () => {
  it('after a failed first status read, tries again and then brings the forced notice and the lock', async () => {
    vi.useFakeTimers()
    try {
      vi.spyOn(youthModeRepository, 'status')
        .mockRejectedValueOnce(new Error('timeout'))
        .mockResolvedValue({ ...defaultYouthStatus(), enabled: true, forced: true, passwordSet: false, lockReason: 'curfew' })
      const wrapper = mount(MinorModeHost, { attachTo: document.body })
      await vi.advanceTimersByTimeAsync(0)
      expect(youthModeGuard.blocks('打开小程序')).toBe(false)
      await vi.advanceTimersByTimeAsync(2_000)
      expect(youthModeHostStore.prompt).toBe('forced')
      expect(youthModeStore.locked.value).toBe(true)
      wrapper.unmount()
    } finally {
      vi.useRealTimers()
    }
  })
})
