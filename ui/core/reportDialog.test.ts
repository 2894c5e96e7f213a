import { flushPromises, mount, type VueWrapper } from '@vue/test-utils'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import ReportDialog from './components/ReportDialog.vue'
import { OPEN_DETAIL_SHEET_EVENT, openReportDialog } from './events'
import { resetHttpForTests, setHttpTransport, type TransportRequest } from './http'
import { runtimeSecretConfig } from './runtimeConfig'
import { resetStorageForTests } from './storage'
import { useBrowserRuntimeForTests, uninstallFakeBridge } from './shell/fake'
import { resetToastsForTests, toast } from './toast'

const REASONS = { code: 200, data: [{ reasonCode: 'FRAUD', reasonName: '诈骗', contentRequired: true, evidenceMaxCount: 3 }] }

function serve(overrides: Record<string, (request: TransportRequest) => unknown> = {}) {
  const routes: Record<string, (request: TransportRequest) => unknown> = {
    '/app/report/reasons': () => REASONS,
    '/app/report/target': () => ({ code: 200, data: { publicUserId: 'p-9', nickname: '小明', username: 'xm' } }),
    '/app/resource/oss/upload': () => ({ code: 200, data: { url: 'http://f/1.png', ossId: `oss-${Math.random()}` } }),
    '/app/report/user': () => ({ code: 200 }),
    ...overrides,
  }
  const requests: TransportRequest[] = []
  setHttpTransport(async (request) => {
    requests.push(request)
    const route: ((request: TransportRequest) => unknown) | undefined = routes[new URL(request.url).pathname]
    if (!route) return { status: 404, headers: {}, bodyText: '{}' }
    return { status: 200, headers: {}, bodyText: JSON.stringify(route(request)) }
  })
  return requests
}

function image(name: string, bytes: number): File {
  const file = new File(['x'], name, { type: 'image/png' })
  Object.defineProperty(file, 'size', { value: bytes })
  return file
}

const toastTexts = () => toast.state.items.map((item) => `${item.kind}:${item.message}`)

let wrapper: VueWrapper

beforeEach(() => {
  useBrowserRuntimeForTests()
  resetStorageForTests()
  resetHttpForTests()
  resetToastsForTests()
  runtimeSecretConfig.useConfigForTests({ baseUrls: ['http://api.test'] })
  vi.spyOn(URL, 'createObjectURL').mockReturnValue('blob:preview')
  vi.spyOn(URL, 'revokeObjectURL').mockImplementation(() => {})
  wrapper = mount(ReportDialog, { attachTo: document.body })
})

afterEach(() => {
  wrapper.unmount()
  uninstallFakeBridge()
  resetHttpForTests()
  resetToastsForTests()
  vi.restoreAllMocks()
})

async function openDialog(context = { sceneType: 'CHAT' }) {
  openReportDialog(context)
  await flushPromises()
}

describe('ReportDialog', () => {
  it('ignores a request without a scene type', async () => {
    serve()
    window.dispatchEvent(new CustomEvent('bv:open-report-dialog', { detail: {} }))
    await flushPromises()
    expect(wrapper.find('.report-dialog').exists()).toBe(false)
  })

  it('loads the reasons and a preset target, without an account field', async () => {
    const requests = serve()
    await openDialog({ sceneType: 'USER_DETAIL', targetPublicUserId: 'p-9' } as never)
    expect(wrapper.find('.report-dialog__account').exists()).toBe(false)
    expect(wrapper.find('.report-dialog__target').text()).toContain('小明')
    expect(wrapper.findAll('.report-dialog__reason')).toHaveLength(1)
    expect(requests.map((r) => new URL(r.url).pathname).sort()).toEqual(['/app/report/reasons', '/app/report/target'])
  })

  it('toasts the fallback when the reasons cannot be loaded', async () => {
    serve({ '/app/report/reasons': () => ({ code: 500 }) })
    await openDialog()
    expect(toastTexts()).toEqual(['error:获取举报类型失败'])
    expect(wrapper.find('.report-dialog').exists()).toBe(true)
  })

  it('with a typed account only: a mask click keeps it open, Escape closes it', async () => {
    serve()
    await openDialog()
    await wrapper.find('.report-dialog__account input').setValue('alice')
    await wrapper.find('.report-dialog-mask').trigger('click')
    expect(wrapper.find('.report-dialog').exists()).toBe(true)
    const escape = new KeyboardEvent('keydown', { key: 'Escape', bubbles: true, cancelable: true })
    window.dispatchEvent(escape)
    await flushPromises()
    expect(escape.defaultPrevented).toBe(true)
    expect(wrapper.find('.report-dialog').exists()).toBe(false)
  })

  it('an untouched form closes on a mask click', async () => {
    serve()
    await openDialog()
    await wrapper.find('.report-dialog-mask').trigger('click')
    expect(wrapper.find('.report-dialog').exists()).toBe(false)
  })

  it('takes two of three picked images when one is over 5 MB, with one warning', async () => {
    serve()
    await openDialog()
    ;(wrapper.vm as unknown as { addFiles(files: File[]): void }).addFiles([image('a.png', 100), image('big.png', 6 * 1024 * 1024), image('b.png', 200)])
    await flushPromises()
    expect(wrapper.findAll('.report-dialog__shot')).toHaveLength(2)
    expect(toastTexts()).toEqual(['warning:单张图片不能超过 5MB'])
  })

  it('checks the form in order and submits the uploaded screenshots', async () => {
    const requests = serve()
    await openDialog()
    const submit = () => wrapper.find('.report-dialog__submit').trigger('click')
    const last = () => toastTexts().at(-1)

    await submit()
    expect(last()).toBe('warning:请先确认被举报用户')
    await wrapper.find('.report-dialog__account input').setValue(' xm ')
    await wrapper.find('.report-dialog__account button').trigger('click')
    await flushPromises()
    await submit()
    expect(last()).toBe('warning:请选择举报类型')
    await wrapper.find('.report-dialog__reason input').setValue(true)
    await submit()
    expect(last()).toBe('warning:请按要求上传举报截图')
    ;(wrapper.vm as unknown as { addFiles(files: File[]): void }).addFiles([image('a.png', 10)])
    await flushPromises()
    await submit()
    expect(last()).toBe('warning:请填写举报描述')
    await wrapper.find('.report-dialog__description').setValue(' 骗钱 ')
    await submit()
    await flushPromises()
    expect(wrapper.text()).toContain('举报已提交')
    const body = JSON.parse(requests.find((r) => r.url.endsWith('/app/report/user'))?.body as string)
    expect(body).toMatchObject({ targetPublicUserId: 'p-9', sceneType: 'CHAT', reasonCode: 'FRAUD', content: '骗钱' })
    expect(body.evidenceOssIds).toHaveLength(1)

    const sheets: unknown[] = []
    window.addEventListener(OPEN_DETAIL_SHEET_EVENT, (event) => sheets.push((event as CustomEvent).detail), { once: true })
    await wrapper.find('.report-dialog__mine').trigger('click')
    expect(sheets).toEqual([{ kind: 'myReports' }])
    expect(wrapper.find('.report-dialog').exists()).toBe(false)
  })

  it('asks before leaving a touched form for my reports; Escape closes only that question', async () => {
    serve()
    await openDialog()
    await wrapper.find('.report-dialog__description').setValue('写了一半')
    await wrapper.find('.report-dialog__mine-head').trigger('click')
    expect(wrapper.find('.danger-dialog').text()).toContain('离开后本次填写的举报内容不会保留')
    window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true, cancelable: true }))
    await flushPromises()
    expect(wrapper.find('.danger-dialog').exists()).toBe(false)
    expect(wrapper.find('.report-dialog').exists()).toBe(true)
  })

  it('marks a failed upload, blocks the submission and retries on a click', async () => {
    let fail = true
    serve({ '/app/resource/oss/upload': () => (fail ? { code: 500, msg: '存储不可用' } : { code: 200, data: { url: 'u', ossId: 'o' } }) })
    await openDialog()
    ;(wrapper.vm as unknown as { addFiles(files: File[]): void }).addFiles([image('a.png', 10)])
    await flushPromises()
    expect(wrapper.find('.report-dialog__shot.is-failed').text()).toContain('存储不可用')
    fail = false
    await wrapper.find('.report-dialog__shot').trigger('click')
    await flushPromises()
    expect(wrapper.find('.report-dialog__shot.is-done').exists()).toBe(true)
  })
})
