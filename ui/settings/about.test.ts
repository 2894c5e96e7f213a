import { flushPromises, mount } from '@vue/test-utils'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { appSettingRepository } from '@/core/repositories/appSettingRepository'
import { uploadRepository } from '@/core/repositories/uploadRepository'
import { installFakeBridge, uninstallFakeBridge, useBrowserRuntimeForTests, type FakeBridge } from '@/core/shell/fake'
import { resetToastsForTests, toast } from '@/core/toast'
import { aboutMenu, takeFeedbackImages, updateNow, updateStatusLine } from './aboutRules'
import { desktopUpdater, manifestUrlFor, resetDesktopUpdaterForTests } from './desktopUpdater'
import AboutPane from './AboutPane.vue'
import FeedbackPanel from './FeedbackPanel.vue'

const MB = 1024 * 1024

afterEach(() => {
  vi.restoreAllMocks()
  resetDesktopUpdaterForTests()
  resetToastsForTests()
  uninstallFakeBridge()
})

describe('the update manifest next to the update page', () => {
  it.each([
    ['https://dl.orvane.test/app/index.html', 'https://dl.orvane.test/app/update.json'],
    ['https://dl.orvane.test/app/', 'https://dl.orvane.test/app/update.json'],
    ['  https://dl.orvane.test/app/setup.exe?x=1  ', 'https://dl.orvane.test/app/update.json'],
    ['https://dl.orvane.test', 'https://dl.orvane.test/update.json'],
    ['http://dl.orvane.test/app/', null],
    ['javascript:alert(1)', null],
    ['/app/update', null],
    ['', null],
  ])('%s gives %s', (url, manifest) => {
    expect(manifestUrlFor(url)).toBe(manifest)
  })
})

describe('the desktop updater', () => {
  let fake: FakeBridge
  beforeEach(() => {
    fake = installFakeBridge()
  })

  function installWith(messages: unknown[], finish: 'ok' | 'fail' = 'ok') {
    const labels: string[] = []
    fake.handle('desktop_update_check', () => ({ version: '9.9.9' }))
    fake.handle('desktop_update_install', async (args) => {
      const id = (args?.onEvent as { __channel__: number }).__channel__
      for (const message of messages) {
        fake.sendOnChannel(id, message)
        labels.push(desktopUpdater.progressLabel.value)
      }
      if (finish === 'fail') throw 'signature mismatch'
    })
    return labels
  }

  it('walks checking, downloading with a percentage and installing, and ends idle', async () => {
    const labels = installWith([
      { event: 'started', data: { contentLength: 400 } },
      { event: 'progress', data: { chunkLength: 100 } },
      { event: 'progress', data: { chunkLength: 301 } },
      { event: 'finished' },
    ])
    const run = desktopUpdater.installFromDownloadUrl('https://dl.orvane.test/app/')
    expect(desktopUpdater.progressLabel.value).toBe('正在准备更新...')
    expect(await run).toBe('unavailable')
    expect(labels).toEqual(['正在下载 0%', '正在下载 25%', '正在下载 100%', '正在安装，即将重启...'])
    expect(fake.callsOf('desktop_update_check')[0].args).toEqual({ manifestUrl: 'https://dl.orvane.test/app/update.json' })
    expect(desktopUpdater.state.phase).toBe('idle')
  })

  it('shows no percentage when the host sends no Content-Length', async () => {
    const labels = installWith([{ event: 'started', data: { contentLength: null } }, { event: 'progress', data: { chunkLength: 5000 } }])
    await desktopUpdater.installFromDownloadUrl('https://dl.orvane.test/app/')
    expect(labels).toEqual(['正在下载...', '正在下载...'])
    expect(desktopUpdater.percent.value).toBeNull()
  })

  it('throws a failed install to the caller and still goes back to idle', async () => {
    installWith([{ event: 'started', data: { contentLength: 10 } }], 'fail')
    await expect(desktopUpdater.installFromDownloadUrl('https://dl.orvane.test/app/')).rejects.toBe('signature mismatch')
    expect(desktopUpdater.busy.value).toBe(false)
  })

  it.each([
    ['an http address', 'http://dl.orvane.test/app/', true],
    ['no update in the manifest', 'https://dl.orvane.test/app/', false],
  ])('answers unavailable for %s without installing', async (_label, url, shell) => {
    if (!shell) fake.handle('desktop_update_check', () => null)
    expect(await desktopUpdater.installFromDownloadUrl(url)).toBe('unavailable')
    expect(fake.callsOf('desktop_update_install')).toHaveLength(0)
    if (url.startsWith('http:')) expect(fake.callsOf('desktop_update_check')).toHaveLength(0)
  })

  it('answers unavailable in a browser', async () => {
    uninstallFakeBridge()
    useBrowserRuntimeForTests()
    expect(await desktopUpdater.installFromDownloadUrl('https://dl.orvane.test/app/')).toBe('unavailable')
  })
})

describe('"立即更新"', () => {
  function deps(overrides: Partial<Parameters<typeof updateNow>[1]> = {}) {
    return { busy: vi.fn(() => false), install: vi.fn(async () => 'unavailable'), open: vi.fn(async () => true), warn: vi.fn(), ...overrides }
  }

  it('opens the update page when the installer answers unavailable', async () => {
    const d = deps()
    await updateNow(' https://dl.orvane.test/app/ ', d)
    expect(d.install).toHaveBeenCalledWith('https://dl.orvane.test/app/')
    expect(d.open).toHaveBeenCalledWith('https://dl.orvane.test/app/')
    expect(d.warn).not.toHaveBeenCalled()
  })

  it('opens the page with a notice when the install fails', async () => {
    const d = deps({ install: vi.fn(async () => Promise.reject(new Error('x'))) })
    await updateNow('https://dl.orvane.test/app/', d)
    expect(d.warn).toHaveBeenCalledWith('自动更新失败，已为你打开下载页面')
    expect(d.open).toHaveBeenCalledOnce()
  })

  it('does nothing while the updater is busy, and warns without an address', async () => {
    const busy = deps({ busy: vi.fn(() => true) })
    await updateNow('https://dl.orvane.test/app/', busy)
    expect(busy.install).not.toHaveBeenCalled()
    expect(busy.open).not.toHaveBeenCalled()
    const empty = deps()
    await updateNow('  ', empty)
    expect(empty.warn).toHaveBeenCalledWith('当前版本暂未提供更新地址')
    expect(empty.open).not.toHaveBeenCalled()
  })
})

describe('about page rules', () => {
  it.each([
    [true, false, ['update', 'user_agreement', 'member_service_agreement', 'privacy_policy', 'disclaimer', 'info_collect_list', 'info_share_list', 'contact', 'feedback', 'cancel']],
    [false, false, ['user_agreement', 'member_service_agreement', 'privacy_policy', 'disclaimer', 'info_collect_list', 'info_share_list', 'contact', 'feedback', 'cancel']],
    [true, true, ['update', 'user_agreement', 'member_service_agreement', 'privacy_policy', 'disclaimer', 'info_collect_list', 'info_share_list', 'contact', 'cancel']],
  ])('the menu in the shell (%s) with feedback off (%s)', (shell, off, keys) => {
    expect(aboutMenu(shell, off).map((item) => item.key)).toEqual(keys)
  })

  it('words the update status', () => {
    const result = { hasUpdate: true, forceUpdate: false, latestVersion: '2.0.0', latestBuild: '', updateUrl: '', changelogHtml: '' }
    expect(updateStatusLine({ kind: 'available', result })).toBe('检测到新版本 2.0.0。')
    expect(updateStatusLine({ kind: 'available', result: { ...result, latestBuild: '200' } })).toBe('检测到新版本 2.0.0(200)。')
    expect(updateStatusLine({ kind: 'latest' })).toBe('当前已经是最新版本。')
    expect(updateStatusLine({ kind: 'error', message: '' })).toBe('检查更新失败。')
  })

  it('takes picked pictures up to six, naming and skipping those over 5 MB', () => {
    const files = [
      { name: 'big.png', size: 6 * MB },
      ...Array.from({ length: 7 }, (_, i) => ({ name: `p${i}.png`, size: i === 0 ? 5 * MB : 1000 })),
    ]
    const { taken, tooLarge } = takeFeedbackImages(files, 2)
    expect(taken.map((f) => f.name)).toEqual(['p0.png', 'p1.png', 'p2.png', 'p3.png'])
    expect(tooLarge).toEqual(['big.png 超过 5MB'])
    expect(takeFeedbackImages(files.slice(1), 6).taken).toEqual([])
  })
})

describe('FeedbackPanel', () => {
  beforeEach(() => {
    useBrowserRuntimeForTests()
    vi.spyOn(appSettingRepository, 'getContact').mockResolvedValue({
      servicePhone: '',
      serviceEmail: '',
      serviceWeChat: '',
      serviceQQ: '',
      serviceUrl: '',
      serviceWorkTime: '',
      feedbackDisabled: false,
      feedbackTips: '',
    })
    vi.spyOn(URL, 'createObjectURL').mockReturnValue('blob:preview')
    vi.spyOn(URL, 'revokeObjectURL').mockImplementation(() => {})
  })

  async function mountPanel() {
    const wrapper = mount(FeedbackPanel, { attachTo: document.body })
    await flushPromises()
    return wrapper
  }

  function pick(wrapper: Awaited<ReturnType<typeof mountPanel>>, files: File[]) {
    const input = wrapper.get('[data-testid="feedback-file-input"]')
    Object.defineProperty(input.element, 'files', { value: files, configurable: true })
    return input.trigger('change')
  }

  it('keeps the form and says so when the server answers data false', async () => {
    vi.spyOn(appSettingRepository, 'loadFeedbacks').mockResolvedValue([])
    const submit = vi.spyOn(appSettingRepository, 'submitFeedback').mockResolvedValue(false)
    const error = vi.spyOn(toast, 'error')
    const success = vi.spyOn(toast, 'success')
    const wrapper = await mountPanel()
    await wrapper.get('[data-testid="feedback-content"]').setValue('  登录后闪退  ')
    await wrapper.get('[data-testid="feedback-submit"]').trigger('click')
    await flushPromises()
    expect(submit).toHaveBeenCalledWith({ platform: 'web', appBuild: null, content: '登录后闪退' })
    expect(error).toHaveBeenCalledWith('提交反馈失败')
    expect(success).not.toHaveBeenCalled()
    expect((wrapper.get('[data-testid="feedback-content"]').element as HTMLTextAreaElement).value).toBe('  登录后闪退  ')
    wrapper.unmount()
  })

  it('refuses empty feedback without sending, and uploads pictures only at submission', async () => {
    const history = vi.spyOn(appSettingRepository, 'loadFeedbacks').mockResolvedValue([])
    const submit = vi.spyOn(appSettingRepository, 'submitFeedback').mockResolvedValue(true)
    const upload = vi.spyOn(uploadRepository, 'uploadFile').mockImplementation(async (file) => ({ url: `https://oss.test/${(file as File).name}`, fileName: '', ossId: '1' }))
    const warning = vi.spyOn(toast, 'warning')
    const wrapper = await mountPanel()
    await wrapper.get('[data-testid="feedback-submit"]').trigger('click')
    expect(warning).toHaveBeenCalledWith('请填写反馈内容')
    await pick(wrapper, [new File(['a'], 'a.png', { type: 'image/png' }), new File(['b'], 'b.png', { type: 'image/png' })])
    expect(upload).not.toHaveBeenCalled()
    await wrapper.get('[data-testid="feedback-content"]').setValue('图片说明')
    await wrapper.get('[data-testid="feedback-submit"]').trigger('click')
    await flushPromises()
    expect(upload).toHaveBeenCalledTimes(2)
    expect(submit).toHaveBeenCalledWith(expect.objectContaining({ imagesJson: JSON.stringify(['https://oss.test/a.png', 'https://oss.test/b.png']) }))
    expect(history).toHaveBeenCalledTimes(2)
    expect(wrapper.findAll('.feedback-image')).toHaveLength(0)
    wrapper.unmount()
  })

  it('names a picture over 5 MB and takes the others up to six', async () => {
    vi.spyOn(appSettingRepository, 'loadFeedbacks').mockResolvedValue([])
    const warning = vi.spyOn(toast, 'warning')
    const wrapper = await mountPanel()
    const big = new File(['x'], 'huge.png', { type: 'image/png' })
    Object.defineProperty(big, 'size', { value: 6 * MB })
    await pick(wrapper, [big, ...Array.from({ length: 8 }, (_, i) => new File(['x'], `n${i}.png`, { type: 'image/png' }))])
    expect(warning).toHaveBeenCalledWith('huge.png 超过 5MB')
    expect(wrapper.findAll('.feedback-image')).toHaveLength(6)
    await wrapper.get('[data-testid="feedback-add-image"]').trigger('click')
    expect(warning).toHaveBeenCalledWith('最多添加 6 张图片')
    wrapper.unmount()
  })
})

describe('AboutPane', () => {
  const UPDATE = { hasUpdate: true, forceUpdate: false, latestVersion: '9.9.9', latestBuild: '999', updateUrl: 'https://dl.orvane.test/app/', changelogHtml: '<p>新功能</p>' }

  it('checks as macOS without a build, and "立即更新" opens the page once the installer gives up; a second click while busy does nothing', async () => {
    const fake = installFakeBridge()
    fake.handle('plugin:app|version', () => '1.0.0')
    let release: (value: unknown) => void = () => {}
    fake.handle('desktop_update_check', () => new Promise((resolve) => (release = resolve)))
    vi.spyOn(appSettingRepository, 'getContact').mockRejectedValue(new Error('offline'))
    const check = vi.spyOn(appSettingRepository, 'checkUpdate').mockResolvedValue(UPDATE)
    const wrapper = mount(AboutPane, { props: { popupMode: true }, attachTo: document.body })
    await flushPromises()
    expect(wrapper.get('[data-testid="about-update-status"]').text()).toBe('点击右侧按钮可从业务端检查桌面端新版本。')
    await wrapper.get('[data-testid="about-check-update"]').trigger('click')
    await flushPromises()
    expect(check).toHaveBeenCalledWith('macos', '1.0.0', undefined, 'v2')
    expect(wrapper.get('[data-testid="about-update-card"]').text()).toContain('发现新版本')
    expect(wrapper.get('[data-testid="about-update-status"]').text()).toBe('检测到新版本 9.9.9(999)。')

    const button = wrapper.get('[data-testid="about-update-now"]')
    await button.trigger('click')
    await flushPromises()
    expect(button.text()).toBe('正在准备更新...')
    expect((button.element as HTMLButtonElement).disabled).toBe(true)
    await button.trigger('click')
    await flushPromises()
    expect(fake.callsOf('desktop_update_check')).toHaveLength(1)

    release(null)
    await flushPromises()
    expect(fake.callsOf('plugin:opener|open_url').map((call) => call.args)).toEqual([{ url: 'https://dl.orvane.test/app/' }])
    expect(button.text()).toBe('立即更新')
    wrapper.unmount()
  })

  it('asks for a policy page once, without a platform in a browser, and shows an empty page as such', async () => {
    useBrowserRuntimeForTests()
    vi.spyOn(appSettingRepository, 'getContact').mockRejectedValue(new Error('offline'))
    const getPage = vi.spyOn(appSettingRepository, 'getPage').mockImplementation(async (key) => ({ title: '', contentHtml: key === 'disclaimer' ? '' : '<p>x</p>' }))
    const wrapper = mount(AboutPane, { props: { webModal: true }, attachTo: document.body })
    await flushPromises()
    expect(wrapper.find('[data-about-key="update"]').exists()).toBe(false)
    await wrapper.get('[data-about-key="privacy_policy"]').trigger('click')
    await flushPromises()
    await wrapper.get('[data-about-key="user_agreement"]').trigger('click')
    await wrapper.get('[data-about-key="privacy_policy"]').trigger('click')
    await flushPromises()
    expect(getPage.mock.calls).toEqual([
      ['user_agreement', undefined],
      ['privacy_policy', undefined],
    ])
    expect(wrapper.find('iframe[sandbox="allow-same-origin"]').exists()).toBe(true)
    await wrapper.get('[data-about-key="disclaimer"]').trigger('click')
    await flushPromises()
    expect(wrapper.get('[data-testid="about-page"]').text()).toContain('页面内容为空')
    wrapper.unmount()
  })
})
