import { flushPromises, mount } from '@vue/test-utils'
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest'
import { installFakeBridge, uninstallFakeBridge, useBrowserRuntimeForTests, type FakeBridge } from '@/core/shell/fake'
import { resetStorageForTests, storage } from '@/core/storage'
import { resetToastsForTests, toast } from '@/core/toast'
import { resetDesktopUpdaterForTests } from '@/settings'
import HomeSideNav from './components/HomeSideNav.vue'
import { sanitizeRichHtml } from '@/core/sanitizeHtml'
import { answerGets, envelope } from '@/core/testSupport'
import {
  requestUpdateCheck,
  resetStartupUpdateCheckForTests,
  scheduleStartupUpdateCheck,
  updateCooldownKey,
  waitForStartupUpdateCheck,
} from '@/core/updateCheck'

const NOW = 1_700_000_000_000
const UPDATE = { hasUpdate: true, forceUpdate: false, latestVersion: '1.5.0', latestBuild: '150', updateUrl: 'https://dl.orvane.test/app/', changelogHtml: '<p>新功能</p>' }

let fake: FakeBridge

function serveUpdate(answer: unknown) {
  return answerGets({ '/app/setting/checkUpdate': answer })
}

async function mountNav() {
  const wrapper = mount(HomeSideNav, { props: { activeTab: 'masters' }, attachTo: document.body })
  await flushPromises()
  return wrapper
}

async function check(manual: boolean) {
  requestUpdateCheck(manual)
  await flushPromises()
  await flushPromises()
}

const prompt = () => document.querySelector('[data-testid="update-prompt"]')
const button = (text: string) => [...document.querySelectorAll<HTMLButtonElement>('[data-testid="update-prompt"] button')].find((b) => b.textContent?.trim() === text)

// The prompt loads as a chunk of its own when there is an update to show; loaded once here, it shows
// within the waits below.
beforeAll(async () => {
  await import('./components/UpdatePrompt.vue')
})

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['Date'] })
  vi.setSystemTime(NOW)
  resetStorageForTests()
  localStorage.clear()
  resetToastsForTests()
  resetDesktopUpdaterForTests()
  resetStartupUpdateCheckForTests()
  fake = installFakeBridge()
  fake.handle('plugin:app|version', () => '1.4.3')
})

afterEach(() => {
  document.body.innerHTML = ''
  vi.useRealTimers()
  uninstallFakeBridge()
})

describe('the update prompt', () => {
  it('"以后再说" writes the cooldown for platform, version and build, and the automatic check then stays silent', async () => {
    serveUpdate(envelope(UPDATE))
    const wrapper = await mountNav()
    await check(false)
    expect(prompt()?.textContent).toContain('发现新版本')
    expect(prompt()?.textContent).toContain('1.5.0(150)')
    button('以后再说')!.click()
    await flushPromises()
    expect(updateCooldownKey('macos', '1.5.0', '150')).toBe('update_prompt_cooldown_macos_1_5_0_150')
    expect(storage.get('update_prompt_cooldown_macos_1_5_0_150')).toBe(String(NOW + 86_400_000))
    expect(prompt()).toBeNull()
    await check(false)
    expect(prompt()).toBeNull()
    await check(true)
    expect(prompt()).not.toBeNull()
    wrapper.unmount()
  })

  it('a forced update with an address cannot be dismissed by button, mask or Escape', async () => {
    serveUpdate(envelope({ ...UPDATE, forceUpdate: true }))
    const wrapper = await mountNav()
    await check(false)
    expect(prompt()?.textContent).toContain('需要更新后继续')
    expect(prompt()?.textContent).toContain('此版本已停止提供服务')
    expect(button('以后再说')).toBeUndefined()
    ;(document.querySelector('.update-prompt-mask') as HTMLElement).click()
    window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' }))
    await flushPromises()
    expect(prompt()).not.toBeNull()
    wrapper.unmount()
  })

  it('a forced update without an address can be dismissed and writes no cooldown', async () => {
    serveUpdate(envelope({ ...UPDATE, forceUpdate: true, updateUrl: '' }))
    const wrapper = await mountNav()
    await check(false)
    expect(prompt()?.textContent).toContain('更新地址暂未配置，请稍后重试')
    button('以后再说')!.click()
    await flushPromises()
    expect(prompt()).toBeNull()
    expect(storage.keys().filter((key) => key.startsWith('update_prompt_cooldown_'))).toEqual([])
    wrapper.unmount()
  })

  it('a javascript: address is never opened and counts as no address', async () => {
    serveUpdate(envelope({ ...UPDATE, updateUrl: 'javascript:alert(1)' }))
    const warn = vi.spyOn(toast, 'warning')
    const wrapper = await mountNav()
    await check(true)
    button('立即更新')!.click()
    await flushPromises()
    expect(warn).toHaveBeenCalledWith('当前版本暂未提供更新地址')
    expect(fake.callsOf('plugin:opener|open_url')).toEqual([])
    expect(fake.callsOf('desktop_update_check')).toEqual([])
    wrapper.unmount()
  })

  it('"立即更新" asks the installer with the https manifest, then opens the update page', async () => {
    serveUpdate(envelope(UPDATE))
    fake.handle('desktop_update_check', () => null)
    const wrapper = await mountNav()
    await check(true)
    button('立即更新')!.click()
    await flushPromises()
    expect(fake.callsOf('desktop_update_check')[0].args).toEqual({ manifestUrl: 'https://dl.orvane.test/app/update.json' })
    expect(fake.callsOf('plugin:opener|open_url')[0].args).toEqual({ url: UPDATE.updateUrl })
    expect(prompt()).toBeNull()
    wrapper.unmount()
  })

  it.each([
    ['an answer that is not an object fails the manual check', envelope('yes'), 'warning', '检查更新失败'],
    ['an answer with missing fields counts as no update', envelope({}), 'info', '已是最新版本'],
  ] as const)('%s', async (_name, answer, kind, text) => {
    serveUpdate(answer)
    const spy = vi.spyOn(toast, kind)
    const wrapper = await mountNav()
    await check(true)
    expect(spy).toHaveBeenCalledWith(text)
    expect(prompt()).toBeNull()
    wrapper.unmount()
  })

  it('the change log never runs script or event attributes and sits in a frame without scripts', async () => {
    const html = '<h3>新</h3><script>window.__ran = 1</script><img src=x onerror="window.__ran = 2"><a href="javascript:alert(1)">x</a><a href="https://orvane.test/n">notes</a><iframe src="https://evil"></iframe><form><input></form>'
    const clean = sanitizeRichHtml(html)
    expect(clean).not.toMatch(/<script|onerror|<img|<iframe|<form|javascript:/i)
    expect(clean).toContain('新')
    expect(clean).toContain('notes')
    serveUpdate(envelope({ ...UPDATE, changelogHtml: html }))
    const wrapper = await mountNav()
    await check(true)
    const frame = document.querySelector('iframe.safe-html-frame') as HTMLIFrameElement
    expect(frame.getAttribute('sandbox')).toBe('allow-same-origin')
    expect(frame.getAttribute('srcdoc')).not.toMatch(/<script|onerror/i)
    expect((window as unknown as { __ran?: number }).__ran).toBeUndefined()
    wrapper.unmount()
  })
})

describe('the start-up check', () => {
  it('is scheduled once per page after 800 ms, and waiting for it ends once it has run', async () => {
    vi.useRealTimers()
    vi.useFakeTimers()
    const seen: unknown[] = []
    const listener = (event: Event) => seen.push((event as CustomEvent).detail)
    window.addEventListener('bv:request-update-check', listener)
    scheduleStartupUpdateCheck()
    scheduleStartupUpdateCheck()
    await vi.advanceTimersByTimeAsync(799)
    expect(seen).toEqual([])
    await vi.advanceTimersByTimeAsync(1)
    expect(seen).toEqual([false])
    window.removeEventListener('bv:request-update-check', listener)
  })

  it('in a browser there is no check and nothing to wait for', async () => {
    useBrowserRuntimeForTests()
    await expect(waitForStartupUpdateCheck()).resolves.toBeUndefined()
    const wrapper = await mountNav()
    await wrapper.find('[data-tab="more"]').trigger('click')
    expect(wrapper.find('.side-nav__menu').text()).not.toContain('检查更新')
    wrapper.unmount()
  })
})
