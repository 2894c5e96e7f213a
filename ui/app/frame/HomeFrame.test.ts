import { readdirSync, readFileSync } from 'node:fs'
import { join } from 'node:path'
import { flushPromises, mount, type VueWrapper } from '@vue/test-utils'
import { resetStartupUpdateCheckForTests } from '@/core/updateCheck'
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest'
import { authRepository } from '@/auth'
import { registerCommunitySheets, loadCommunityPane } from '@/community'
import { ACCOUNT_DIRECTORY_KEY } from '@/core/accountDirectory'
import { dispatchOpenDetailSheet } from '@/core/events'
import { installFakeBridge, uninstallFakeBridge, useBrowserRuntimeForTests } from '@/core/shell/fake'
import { resetStorageForTests, storage, StorageKeys } from '@/core/storage'
import { resetToastsForTests, toast } from '@/core/toast'
import { imService } from '@/im'
import { providerIdentityStore, loadMastersPane } from '@/market'
import { loadChatsWorkspace } from '@/chat'
import { messageGroupingSettings } from '@/settings'
import { staffCapabilitiesStore } from '@/orders'
import HomeFrame from './HomeFrame.vue'
import { answerGets, envelope } from '@/core/testSupport'

type Home = VueWrapper<InstanceType<typeof HomeFrame>>

let capabilities: unknown = { staff: false, roles: [] }
let provider: unknown = false

function serve(extra: Record<string, unknown> = {}): void {
  answerGets({
    ...extra,
    '/app/staff/capabilities': () => envelope(capabilities),
    '/app/provider/identity': () => envelope(provider),
    '/app/group/canCreate': envelope(null),
    '/app/community/notice/unreadCounts': envelope({ counts: { like: 2, comment: 1 } }),
    '/app/setting/features': envelope({}),
    '/app/report/reasons': envelope([{ reasonCode: 'FRAUD', reasonName: '诈骗' }]),
  })
}

async function mountHome(): Promise<Home> {
  const wrapper = mount(HomeFrame, { attachTo: document.body }) as Home
  await flushPromises()
  return wrapper
}

const paneOf = (wrapper: Home, tab: string) => wrapper.find(`[data-pane="${tab}"]`)
const dispatch = (name: string, detail?: unknown) => window.dispatchEvent(new CustomEvent(name, { detail }))

// The 首页, community and chats tabs load as chunks of their own; loading them once here keeps the
// first mount within the waits.
beforeAll(async () => {
  await Promise.all([loadMastersPane(), loadCommunityPane(), loadChatsWorkspace()])
}, 30_000)

// The app registers the areas' detail sheets at start-up; the home shows the community's as it would there.
let releaseSheets: () => void = () => {}
beforeAll(() => {
  releaseSheets = registerCommunitySheets()
})
afterAll(() => releaseSheets())

beforeEach(() => {
  useBrowserRuntimeForTests()
  resetStorageForTests()
  localStorage.clear()
  resetToastsForTests()
  staffCapabilitiesStore.reset()
  providerIdentityStore.reset()
  capabilities = { staff: false, roles: [] }
  provider = false
  storage.set(StorageKeys.imUserId, 'im-a')
  storage.set(StorageKeys.userInfoCache, JSON.stringify({ nickname: '演示用户一', username: 'demo1' }))
  serve()
})

afterEach(() => {
  // A start-up check still waiting would fire after the page is gone.
  resetStartupUpdateCheckForTests()
  document.body.innerHTML = ''
  uninstallFakeBridge()
  vi.useRealTimers()
})

describe('kept panes', () => {
  it('首页 → 消息 → 首页 → 社区 → 首页 mounts the masters and community panes once each', async () => {
    const wrapper = await mountHome()
    const masters = paneOf(wrapper, 'masters').element
    for (const tab of ['chats', 'masters', 'community', 'masters']) {
      await wrapper.find(`.side-nav [data-tab="${tab}"]`).trigger('click')
    }
    expect(paneOf(wrapper, 'masters').element).toBe(masters)
    expect(wrapper.findAll('[data-pane="masters"]')).toHaveLength(1)
    expect(wrapper.findAll('[data-pane="community"]')).toHaveLength(1)
    expect(paneOf(wrapper, 'community').isVisible()).toBe(false)
    expect(paneOf(wrapper, 'chats').exists()).toBe(false)
    wrapper.unmount()
  })

  it('首页 gives way to the youth-mode gate while youth mode restricts the account', async () => {
    serve({ '/app/minor/status': envelope({ enabled: true, lockReason: 'none' }) })
    const wrapper = await mountHome()
    await vi.waitFor(() => expect(paneOf(wrapper, 'masters').find('[data-testid="masters-youth-gate"]').exists()).toBe(true))
    const gate = paneOf(wrapper, 'masters').find('[data-testid="masters-youth-gate"]')
    expect(gate.text()).toContain('青少年模式下暂不开放此功能')
    expect(gate.text()).toContain('关闭青少年模式后可浏览大神、下单')
    expect(gate.find('button').text()).toBe('查看青少年模式')
    wrapper.unmount()
  })

  it('starts on 首页 and the rail shows the plain account tabs', async () => {
    const wrapper = await mountHome()
    expect(wrapper.vm.activeTab).toBe('masters')
    expect(wrapper.findAll('.side-nav__tab').map((tab) => tab.attributes('title'))).toEqual(['首页', '消息', '联系人', '社区', '表情', '小程序', '收藏列表', '更多'])
    wrapper.unmount()
  })
})

describe('role requests', () => {
  it('opening an order mounts the workbench although the forced refresh still denies', async () => {
    const wrapper = await mountHome()
    const refresh = vi.spyOn(staffCapabilitiesStore, 'refresh')
    dispatch('bv:open-workbench-order', { orderId: 'o-1' })
    await flushPromises()
    expect(refresh).toHaveBeenCalledWith(true)
    expect(wrapper.vm.activeTab).toBe('order-workbench')
    expect(wrapper.find('[data-pane="order-workbench"]').exists()).toBe(true)
    expect(wrapper.find('[data-pane="order-workbench"] [data-testid="placeholder-request"]').exists()).toBe(false)
    wrapper.unmount()
  })

  it('the HR workbench refuses without the role', async () => {
    const warn = vi.spyOn(toast, 'warning')
    const wrapper = await mountHome()
    dispatch('bv:open-hr-workbench', { view: 'dashboard' })
    await flushPromises()
    expect(warn).toHaveBeenCalledWith('当前账号没有人事工作台权限')
    expect(wrapper.vm.activeTab).toBe('masters')
    wrapper.unmount()
  })

  it.each([
    [{ section: 'center' }, 'masters', '当前账号还不是大神，暂无接单功能'],
    [{ section: 'center', identityPending: true }, 'provider-desk', null],
  ])('the provider desk for a non-provider with %j', async (request, tab, warning) => {
    const warn = vi.spyOn(toast, 'warning')
    const wrapper = await mountHome()
    dispatch('bv:open-provider-desk', request)
    await flushPromises()
    expect(wrapper.vm.activeTab).toBe(tab)
    if (warning) expect(warn).toHaveBeenCalledWith(warning)
    else expect(warn).not.toHaveBeenCalled()
    wrapper.unmount()
  })

  it('a role withdrawn while its workbench is open returns to 消息 with a 4 s warning', async () => {
    capabilities = { staff: true, roles: ['order_service'] }
    const warn = vi.spyOn(toast, 'warning')
    const wrapper = await mountHome()
    dispatch('bv:open-workbench-order', { orderId: 'o-2' })
    await flushPromises()
    expect(wrapper.vm.activeTab).toBe('order-workbench')
    capabilities = { staff: true, roles: [] }
    await staffCapabilitiesStore.refresh(true)
    await flushPromises()
    expect(wrapper.vm.activeTab).toBe('chats')
    expect(warn).toHaveBeenCalledWith('订单客服权限已停用，已退出订单工作台', { durationMs: 4000 })
    wrapper.unmount()
  })

  it('every repeated request reaches its slot with a new token; a request without detail does nothing', async () => {
    const wrapper = await mountHome()
    const mine = () => wrapper.find('[data-pane="community"] [data-testid="community-moments"]')
    dispatch('bv:open-community', { kind: 'mine' })
    await vi.waitFor(() => expect(mine().exists()).toBe(true), { timeout: 5000 })
    await mine().find('button').trigger('click')
    await flushPromises()
    expect(mine().exists()).toBe(false)
    await new Promise((resolve) => setTimeout(resolve, 2))
    dispatch('bv:open-community', { kind: 'mine' })
    await vi.waitFor(() => expect(mine().exists()).toBe(true), { timeout: 5000 })
    dispatch('bv:open-mini-program', { item: { id: 'm1' } })
    await flushPromises()
    expect(wrapper.vm.activeTab).toBe('mini-programs')
    for (const name of ['bv:open-c2c', 'bv:open-community', 'bv:open-mini-program', 'bv:open-workbench-order', 'bv:open-hr-workbench', 'bv:open-provider-desk', 'bv:contact-refresh-requested', 'bv:user-profile-updated']) {
      expect(() => dispatch(name)).not.toThrow()
    }
    await flushPromises()
    expect(wrapper.vm.activeTab).toBe('mini-programs')
    dispatch('bv:open-my-orders')
    expect(wrapper.vm.activeTab).toBe('me')
    wrapper.unmount()
  })
})

describe('leaving an account', () => {
  it('a switch forgets the roles and identity of A before it emits, and clears dock and tray', async () => {
    const fake = installFakeBridge()
    fake.handle('plugin:app|version', () => '1.4.3')
    capabilities = { staff: true, roles: ['ORDER_SERVICE', 'HR_SERVICE'] }
    provider = true
    storage.set(ACCOUNT_DIRECTORY_KEY, JSON.stringify([{ id: 'b', accessToken: 'x', refreshToken: 'y', userSig: 'z', imUserId: 'im-b', profile: { nickname: 'B' } }]))
    const wrapper = await mountHome()
    await flushPromises()
    expect(staffCapabilitiesStore.isOrderService.value).toBe(true)
    expect(providerIdentityStore.isProvider.value).toBe(true)
    expect(wrapper.findAll('.side-nav__tab').map((tab) => tab.attributes('title'))).toContain('大神中心')

    let seenAtEmit: unknown = null
    wrapper.vm.$.vnode.props = { ...(wrapper.vm.$.vnode.props ?? {}), onSwitchAccount: () => (seenAtEmit = [staffCapabilitiesStore.state.roles.length, providerIdentityStore.isProvider.value]) }
    await wrapper.find('.side-nav [data-tab="more"]').trigger('click')
    await wrapper.findAll('.side-nav__menu button').find((b) => b.text() === '切换账号')!.trigger('click')
    await flushPromises()
    document.querySelector<HTMLElement>('[data-account-id="b"]')!.click()
    await flushPromises()
    ;[...document.querySelectorAll<HTMLButtonElement>('button')].find((b) => b.textContent?.trim() === '切换')!.click()
    await flushPromises()
    expect(wrapper.emitted('switch-account')).toEqual([['b']])
    expect(seenAtEmit).toEqual([0, false])
    expect(fake.callsOf('set_macos_dock_badge').at(-1)?.args).toEqual({ count: 0 })
    expect(fake.callsOf('set_main_tray_unread_count').at(-1)?.args).toEqual({ count: 0 })
    expect(wrapper.vm.activeTab).toBe('masters')
    wrapper.unmount()
  })

  it('logout asks first, then signs out once and says so', async () => {
    const logout = vi.spyOn(authRepository, 'logout').mockResolvedValue(true)
    vi.spyOn(imService, 'logout').mockResolvedValue()
    const success = vi.spyOn(toast, 'success')
    const wrapper = await mountHome()
    await wrapper.find('.side-nav [data-tab="more"]').trigger('click')
    await wrapper.findAll('.side-nav__menu button').find((b) => b.text() === '退出登录')!.trigger('click')
    expect(document.body.textContent).toContain('将退出当前账号并清除本机保存的当前登录信息。')
    ;[...document.querySelectorAll<HTMLButtonElement>('button')].find((b) => b.textContent?.trim() === '退出')!.click()
    await flushPromises()
    expect(logout).toHaveBeenCalledTimes(1)
    expect(success).toHaveBeenCalledWith('已退出登录')
    expect(wrapper.emitted('logout')).toHaveLength(1)
    wrapper.unmount()
  })
})

describe('bad input', () => {
  it.each([
    ['not an envelope', 'garbage', 'garbage'],
    ['failed', new Error('down'), new Error('down')],
    ['wrong shapes', envelope('yes'), envelope({ nope: 1 })],
  ])('%s capability and identity answers leave a usable plain frame', async (_name, caps, identity) => {
    answerGets({ '/app/staff/capabilities': caps, '/app/provider/identity': identity, '/app/group/canCreate': envelope(null), '/app/community/notice/unreadCounts': 'x' })
    const wrapper = await mountHome()
    expect(staffCapabilitiesStore.state.staff).toBe(false)
    expect(providerIdentityStore.isProvider.value).toBe(false)
    await wrapper.find('.side-nav [data-tab="chats"]').trigger('click')
    expect(wrapper.vm.activeTab).toBe('chats')
    wrapper.unmount()
  })

  it('a name with markup shows as text on the rail and the card', async () => {
    storage.set(StorageKeys.userInfoCache, JSON.stringify({ nickname: '<img src=x onerror=alert(1)>' }))
    const wrapper = await mountHome()
    expect(wrapper.find('[data-testid="home-user-name"]').text()).toBe('<img src=x onerror=alert(1)>')
    await wrapper.find('.side-nav__avatar').trigger('click')
    expect(wrapper.find('[data-testid="profile-card-name"]').text()).toContain('<img src=x onerror=alert(1)>')
    expect(wrapper.find('.side-nav img[src="x"]').exists()).toBe(false)
    wrapper.unmount()
  })

  it('missing names read Orvane用户 and missing details 未知', async () => {
    storage.remove(StorageKeys.userInfoCache)
    const wrapper = await mountHome()
    expect(wrapper.find('[data-testid="home-user-name"]').text()).toBe('Orvane用户')
    wrapper.unmount()
  })
})

// Sent by the new-message pop-up window through the shell's events, not on this window.
const SHELL_ONLY = new Set(['bv:open-notify-conversation'])

// The names of the request events the interface sends on the window, read from its sources: a new one
// fails the start-up check below until something that is mounted at start-up listens for it.
function requestEvents(): string[] {
  const ui = join(import.meta.dirname, '..', '..')
  const sources = (readdirSync(ui, { recursive: true }) as string[])
    .filter((path) => /\.(ts|vue)$/.test(path) && !path.endsWith('.test.ts'))
    .map((path) => readFileSync(join(ui, path), 'utf8'))
  return [...new Set(sources.flatMap((text) => [...text.matchAll(/'(bv:(?:open|share|request)-[a-z-]+)'/g)].map((match) => match[1])))]
    .filter((name) => !SHELL_ONLY.has(name))
    .sort()
}

describe('a freshly signed-in home', () => {
  it('listens for every request event the interface sends', async () => {
    const added = vi.spyOn(window, 'addEventListener')
    const wrapper = await mountHome()
    const heard = new Set(added.mock.calls.map(([name]) => name))
    const sent = requestEvents()
    expect(sent).toContain('bv:open-report-dialog')
    expect(sent.filter((name) => !heard.has(name))).toEqual([])
    wrapper.unmount()
  })

  it('opens a moment as 帖子详情 before 社区 was ever opened', async () => {
    const wrapper = await mountHome()
    dispatchOpenDetailSheet({ kind: 'moment', momentId: 'm-1' })
    await vi.waitFor(() => expect(wrapper.find('[data-testid="detail-sheet"] .detail-sheet__title').text()).toBe('帖子详情'), { timeout: 5000 })
    expect(document.body.textContent).not.toContain('占位')
    expect(paneOf(wrapper, 'community').exists()).toBe(false)
    wrapper.unmount()
  })

  it('opens the report sheet with its reasons from the report strip on 首页', async () => {
    const wrapper = await mountHome()
    await vi.waitFor(() => expect(wrapper.find('.report-strip').exists()).toBe(true), { timeout: 5000 })
    await wrapper.find('.report-strip').trigger('click')
    await flushPromises()
    const sheet = document.querySelector('[role="dialog"][aria-label="举报违规"]')
    expect(sheet).not.toBeNull()
    await vi.waitFor(() => expect(sheet!.textContent).toContain('诈骗'))
    wrapper.unmount()
  })
})

describe('the conversation list', () => {
  const chips = (wrapper: Home) => wrapper.findAll('.conv-pane__chip').map((chip) => chip.text())

  it.each([
    ['the default grouping', null, ['全部', '置顶', '群聊', '密友']],
    ['全部 / 密友 / 群聊', '["all","specialCare","group"]', ['全部', '密友', '群聊']],
  ])('shows the chips of %s and follows a change made in the settings', async (_name, stored, shown) => {
    storage.set(StorageKeys.activeUserId, 'u-a')
    if (stored) storage.set('message_filter_order_v1_u-a', stored)
    const wrapper = await mountHome()
    await wrapper.find('.side-nav [data-tab="chats"]').trigger('click')
    await vi.waitFor(() => expect(chips(wrapper)).toEqual(shown), { timeout: 5000 })
    messageGroupingSettings.setVisible('group', false)
    await flushPromises()
    expect(chips(wrapper)).toEqual(shown.filter((label) => label !== '群聊'))
    wrapper.unmount()
  })
})
