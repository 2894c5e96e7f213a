// The desk's sections with fake timers: the page editor keeping unsaved edits through another card's save,
// the payment dialog's close, and the picture upload rules.
import { flushPromises, mount } from '@vue/test-utils'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { useBrowserRuntimeForTests } from '@/core/shell/fake'
import { resetStorageForTests } from '@/core/storage'
import { resetToastsForTests, toast } from '@/core/toast'
import { providerConsoleRaw } from './consoleFixture'
import ProviderDepositPayDialog from './components/ProviderDepositPayDialog.vue'
import ProviderPageEditor from './components/ProviderPageEditor.vue'
import { uploadPicture } from './pictureUpload'
import { readProviderConsole } from './providerConsole'
import { providerContractRepository } from './providerContractRepository'
import { providerRepository } from './providerRepository'

vi.mock('@/wallet/qrImage', () => ({ renderPayQr: async () => 'data:image/png;base64,AA==' }))

beforeEach(() => {
  vi.useFakeTimers()
  useBrowserRuntimeForTests()
  resetStorageForTests()
  resetToastsForTests()
  vi.spyOn(providerRepository, 'certifiedAvatarImages').mockResolvedValue([])
})

afterEach(() => {
  vi.useRealTimers()
  vi.restoreAllMocks()
  document.body.innerHTML = ''
})

describe('page editor', () => {
  it('keeps unsaved page edits when the tags are saved and the console reloads', async () => {
    const saveTags = vi.spyOn(providerRepository, 'saveTags').mockResolvedValue()
    const editor = mount(ProviderPageEditor, { props: { data: readProviderConsole(providerConsoleRaw()), canEdit: true, active: true }, attachTo: document.body })
    await flushPromises()
    await editor.find('[data-testid="page-announcement"]').setValue('今晚可接单')
    await editor.find('[data-testid="tag-input"]').setValue('耐心')
    await editor.find('[data-testid="tag-input"]').trigger('keydown', { key: 'Enter' })
    await editor.find('[data-testid="save-tags"]').trigger('click')
    await flushPromises()
    expect(saveTags).toHaveBeenCalledWith(expect.objectContaining({ tags: ['技术流', '耐心'], version: 2 }))
    const reloaded = providerConsoleRaw({ shop: { ...providerConsoleRaw().shop, tags: ['技术流', '耐心'], tagColors: ['#7C3AED', '#2563EB'], version: 3 } })
    await editor.setProps({ data: readProviderConsole(reloaded) })
    expect((editor.find('[data-testid="page-announcement"]').element as HTMLInputElement).value).toBe('今晚可接单')
    expect(editor.find('[data-testid="save-page"]').attributes('disabled')).toBeUndefined()
    expect(editor.find('[data-testid="save-tags"]').attributes('disabled')).toBeDefined()
    editor.unmount()
  })

  it('saves only the changed skill on Ctrl-S and on ⌘-S', async () => {
    const skill = vi.spyOn(providerRepository, 'saveSkill').mockResolvedValue()
    const page = vi.spyOn(providerRepository, 'savePage').mockResolvedValue()
    const tags = vi.spyOn(providerRepository, 'saveTags').mockResolvedValue()
    const editor = mount(ProviderPageEditor, { props: { data: readProviderConsole(providerConsoleRaw()), canEdit: true, active: true }, attachTo: document.body })
    await flushPromises()
    await editor.find('[data-testid="skill-text"]').setValue('打野与指挥')
    window.dispatchEvent(new KeyboardEvent('keydown', { key: 's', ctrlKey: true }))
    await flushPromises()
    expect(skill).toHaveBeenCalledTimes(1)
    await editor.find('[data-testid="skill-text"]').setValue('打野与复盘')
    window.dispatchEvent(new KeyboardEvent('keydown', { key: 'S', metaKey: true }))
    await flushPromises()
    expect(skill).toHaveBeenCalledTimes(2)
    expect(page).not.toHaveBeenCalled()
    expect(tags).not.toHaveBeenCalled()
    editor.unmount()
  })
})

describe('deposit payment dialog', () => {
  async function openPaying(finalStatus: string) {
    vi.spyOn(providerContractRepository, 'depositPayChannels').mockResolvedValue([{ code: 'wechat', name: '微信支付' }, { code: 'alipay', name: '支付宝' }])
    vi.spyOn(providerContractRepository, 'createDepositPayOrder').mockResolvedValue({ paymentRequired: true, orderNo: 'DP1', channel: 'alipay', amountCents: 3050, qrCode: 'https://pay.test/qr', payPageUrl: '' })
    let status = 'pending'
    vi.spyOn(providerContractRepository, 'depositPayOrder').mockImplementation(async () => ({ orderNo: 'DP1', status, appliedCents: 3050, excessCents: 0 }))
    const dialog = mount(ProviderDepositPayDialog, { props: { open: true, contractNo: 'C1', amountYuan: '30.50', scopeCount: 3 }, attachTo: document.body })
    await flushPromises()
    ;(document.querySelector('[data-testid="deposit-go-pay"]') as HTMLButtonElement).click()
    await flushPromises()
    const input = document.querySelector('.fund-password input') as HTMLInputElement
    input.value = '123456'
    input.dispatchEvent(new Event('input'))
    await flushPromises()
    ;(document.querySelector('.fund-password__submit') as HTMLButtonElement).click()
    await flushPromises()
    await vi.advanceTimersByTimeAsync(10)
    status = finalStatus
    return dialog
  }

  it.each([
    ['still pending', 'pending', null, '已取消支付'],
    ['paid just before closing', 'paid', '保证金已缴纳', ''],
  ])('closing while %s', async (_name, finalStatus, settled, info) => {
    const infoToast = vi.spyOn(toast, 'info')
    const dialog = await openPaying(finalStatus)
    expect(document.body.textContent).toContain('订单号 DP1')
    const close = [...document.querySelectorAll('button')].find((button) => button.textContent?.trim() === '关闭') as HTMLButtonElement
    close.click()
    await flushPromises()
    expect(dialog.emitted('settled')?.[0]).toEqual([settled])
    if (info) expect(infoToast).toHaveBeenCalledWith(info)
    else expect(infoToast).not.toHaveBeenCalledWith('已取消支付')
    dialog.unmount()
  })
})

describe('picture upload', () => {
  const file = (name: string, type: string, bytes: number) => new File([new Uint8Array(bytes)], name, { type })
  const MB = 1024 * 1024

  it('accepts a 4 MB BMP that shrinks to 1 MB', async () => {
    const upload = vi.fn().mockResolvedValue({ ossId: '77', url: 'https://f/77.jpg', fileName: '' })
    const result = await uploadPicture(file('a.bmp', 'image/bmp', 4 * MB), undefined, { compact: async () => file('a.jpg', 'image/jpeg', MB), upload })
    expect(result).toEqual({ ossId: '77', url: 'https://f/77.jpg' })
  })

  it.each([
    ['a 6 MB GIF', file('a.gif', 'image/gif', 6 * MB), '77', '单张图片不能超过 5MB，当前 6.0MB'],
    ['a text file', file('a.txt', 'text/plain', 10), '77', '请选择图片文件'],
    ['an upload answering id "0"', file('a.png', 'image/png', 10), '0', '上传返回的资源编号无效，请重新上传'],
  ])('refuses %s', async (_name, picked, ossId, message) => {
    const upload = vi.fn().mockResolvedValue({ ossId, url: 'https://f/x', fileName: '' })
    await expect(uploadPicture(picked, undefined, { compact: async (f) => f, upload })).rejects.toThrow(message)
  })
})
