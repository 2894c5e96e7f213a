// The HR contract editor with a fake repository and upload: the file limit, the size stop, what a save
// sends (also from a device zone west of UTC+08:00), and the question before unsaved edits are dropped.
import { flushPromises, mount, type VueWrapper } from '@vue/test-utils'
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest'
import { uploadRepository } from '@/core/repositories/uploadRepository'
import { useBrowserRuntimeForTests } from '@/core/shell/fake'
import { resetToastsForTests, toast } from '@/core/toast'
import HrContractEditor from './components/HrContractEditor.vue'
import { chinaToday } from './hrRules'
import { hrWorkbenchRepository } from './hrWorkbenchRepository'
import { readHrContract } from './hrRecords'
import type { HrContract } from './hrTypes'

const contract = (patch: Record<string, unknown> = {}): HrContract =>
  readHrContract({
    id: '8101',
    applicationId: '7001',
    contractNo: 'HT1',
    contractType: 'INITIAL',
    status: 'DRAFT',
    startTime: '2026-03-01 00:00:00',
    endTime: '2027-02-28 23:59:59',
    attachmentOssIds: [],
    attachmentUrls: [],
    version: 4,
    ...patch,
  })

const withFiles = (n: number) => ({
  attachmentOssIds: Array.from({ length: n }, (_, i) => `o${i}`),
  attachmentUrls: Array.from({ length: n }, (_, i) => `https://files.example/c/${i}.jpg`),
})

function file(name: string, bytes: number, type = 'image/jpeg'): File {
  const f = new File(['x'], name, { type })
  Object.defineProperty(f, 'size', { value: bytes })
  return f
}

const MB = 1024 * 1024
let wrapper: VueWrapper | null = null

async function open(loaded: HrContract | null, props: Record<string, unknown> = {}) {
  vi.spyOn(hrWorkbenchRepository, 'initialContract').mockResolvedValue(loaded)
  wrapper = mount(HrContractEditor, { props: { applicationId: '7001', ...props }, attachTo: document.body })
  await flushPromises()
  return wrapper
}

async function drop(w: VueWrapper, files: File[]) {
  await w.get('[data-testid="hr-contract-drop"]').trigger('drop', { dataTransfer: { files } })
  await flushPromises()
}

function uploads() {
  let n = 0
  return vi.spyOn(uploadRepository, 'uploadFile').mockImplementation(async (f: Blob & { name?: string }) => {
    n += 1
    return { ossId: `new${n}`, url: `https://files.example/u/${f.name ?? n}`, fileName: f.name ?? '' }
  })
}

const messages = () => toast.state.items.map((item) => item.message)

beforeEach(() => {
  useBrowserRuntimeForTests()
  resetToastsForTests()
})

afterEach(() => {
  wrapper?.unmount()
  wrapper = null
  document.body.innerHTML = ''
})

describe('HR contract editor files', () => {
  it('keeps 4 of 12 picked files beside 5 attached and warns of the limit', async () => {
    const upload = uploads()
    const w = await open(contract(withFiles(5)))
    await drop(w, Array.from({ length: 12 }, (_, i) => file(`p${i}.jpg`, MB)))
    expect(upload.mock.calls.map(([f]) => (f as File).name)).toEqual(['p0.jpg', 'p1.jpg', 'p2.jpg', 'p3.jpg'])
    expect(messages()).toEqual(expect.arrayContaining(['人事合同副本最多上传 9 个文件', '附件上传成功']))
    expect(w.text()).toContain('9/9')
  })

  it('stops the batch at a file above 20 MB and keeps those already uploaded', async () => {
    const upload = uploads()
    const w = await open(contract())
    await drop(w, [file('a.jpg', MB), file('big.pdf', 25 * MB, 'application/pdf'), file('c.jpg', MB)])
    expect(upload).toHaveBeenCalledTimes(1)
    expect(messages()).toContain('单个人事合同文件不能超过 20MB，当前 25.0MB')
    expect(w.text()).toContain('1/9')
  })
})

describe('HR contract editor saves', () => {
  it('saves a contract that starts and ends on the same day, today', async () => {
    uploads()
    const created = contract({ ...withFiles(1), startTime: `${chinaToday()} 00:00:00`, endTime: `${chinaToday()} 23:59:59` })
    const initial = vi.spyOn(hrWorkbenchRepository, 'initialContract').mockResolvedValueOnce(null).mockResolvedValue(created)
    const create = vi.spyOn(hrWorkbenchRepository, 'createInitialContract').mockResolvedValue('8101')
    wrapper = mount(HrContractEditor, { props: { applicationId: '7001' }, attachTo: document.body })
    await flushPromises()
    expect(wrapper.text()).toContain('新建合同')
    await wrapper.get('[data-testid="hr-contract-start"]').setValue(chinaToday())
    await wrapper.get('[data-testid="hr-contract-end"]').setValue(chinaToday())
    await drop(wrapper, [file('scan.jpg', MB)])
    await wrapper.get('[data-testid="hr-contract-save"]').trigger('click')
    await flushPromises()
    expect(create).toHaveBeenCalledWith('7001', {
      applicationId: '7001',
      contractType: 'INITIAL',
      startTime: `${chinaToday()}T00:00:00.000`,
      endTime: `${chinaToday()}T23:59:59.000`,
      attachmentOssIds: ['new1'],
      submit: false,
    })
    expect(initial).toHaveBeenCalledTimes(3)
    expect(messages()).toContain('合同副本已保存')
    expect(wrapper.emitted('saved')).toHaveLength(1)
  })

  it.each([
    ['no dates', '', '', '请填写合同日期'],
    ['an end before the start', '2026-03-02', '2026-03-01', '合同结束日期不能早于开始日期'],
  ])('warns of %s and sends nothing', async (_name, start, end, warning) => {
    const update = vi.spyOn(hrWorkbenchRepository, 'updateInitialContract').mockResolvedValue()
    const w = await open(contract())
    await w.get('[data-testid="hr-contract-start"]').setValue(start)
    await w.get('[data-testid="hr-contract-end"]').setValue(end)
    await w.get('[data-testid="hr-contract-save"]').trigger('click')
    await flushPromises()
    expect(update).not.toHaveBeenCalled()
    expect(messages()).toContain(warning)
  })
})

describe('HR contract editor in a time zone west of UTC+08:00', () => {
  const zone = process.env.TZ
  beforeAll(() => {
    process.env.TZ = 'America/Los_Angeles'
  })
  afterAll(() => {
    process.env.TZ = zone
  })

  it('sends the loaded dates back unchanged when nothing was edited (Ctrl S)', async () => {
    expect(new Date(2026, 0, 1).getTimezoneOffset()).toBeGreaterThan(0)
    const update = vi.spyOn(hrWorkbenchRepository, 'updateInitialContract').mockResolvedValue()
    const w = await open(contract({ startTime: '2026-03-01 00:00:00', endTime: '2027-02-28 23:59:59', status: 'REJECTED', rejectReason: '缺少签字' }))
    expect((w.get('[data-testid="hr-contract-start"]').element as HTMLInputElement).value).toBe('2026-03-01')
    window.dispatchEvent(new KeyboardEvent('keydown', { key: 's', ctrlKey: true }))
    await flushPromises()
    expect(update).toHaveBeenCalledWith('7001', '8101', expect.objectContaining({ startTime: '2026-03-01T00:00:00.000', endTime: '2027-02-28T23:59:59.000', version: 4, submit: false }))
    expect(messages()).toContain('合同已发起，请通知申请人上传合同副本')
  })
})

describe('HR contract editor leaving', () => {
  it('asks before dropping unsaved edits and stays when the question is declined', async () => {
    const w = await open(contract())
    await w.get('[data-testid="hr-contract-end"]').setValue('2027-03-01')
    await w.get('[data-testid="hr-contract-back"]').trigger('click')
    await flushPromises()
    expect(document.body.textContent).toContain('放弃未保存的修改？')
    expect(document.body.textContent).toContain('合同日期或附件已修改但还没保存，返回后修改会丢失。')
    const cancel = [...document.querySelectorAll('button')].find((button) => button.textContent?.trim() === '取消' && button.closest('[role="dialog"]'))!
    cancel.click()
    await flushPromises()
    expect(w.emitted('back')).toBeUndefined()
    await w.get('[data-testid="hr-contract-back"]').trigger('click')
    await flushPromises()
    ;[...document.querySelectorAll('button')].find((button) => button.textContent?.trim() === '放弃修改')!.click()
    await flushPromises()
    expect(w.emitted('back')).toHaveLength(1)
  })

  it('never asks for a read-only contract, and Escape leaves it', async () => {
    const w = await open(contract({ status: 'PENDING_REVIEW', ...withFiles(2) }))
    expect(w.text()).toContain('已锁定')
    expect(w.find('[data-testid="hr-contract-save"]').exists()).toBe(false)
    expect(w.find('[data-testid="hr-contract-drop"]').exists()).toBe(false)
    window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' }))
    await flushPromises()
    expect(document.body.textContent).not.toContain('放弃未保存的修改？')
    expect(w.emitted('back')).toHaveLength(1)
  })

  it('emits forbidden on a 403 load and shows no error', async () => {
    const { ApiError } = await import('@/core/envelope')
    vi.spyOn(hrWorkbenchRepository, 'initialContract').mockRejectedValue(new ApiError('无权限', 403))
    wrapper = mount(HrContractEditor, { props: { applicationId: '7001' } })
    await flushPromises()
    expect(wrapper.emitted('forbidden')).toHaveLength(1)
    expect(messages()).toEqual([])
    expect(wrapper.text()).not.toContain('合同加载失败')
  })
})
