import { flushPromises, mount } from '@vue/test-utils'
import { afterEach, describe, expect, it, vi } from 'vitest'
import { deferred } from '@/core/testSupport'
import { nextTick } from 'vue'
import { acceptProofFiles, uploadOrderProofs } from './orderProofUpload'
import { normalizeServiceOrder, type ServiceOrder } from './serviceOrder'
import type { ServiceOrderPage } from './serviceOrderRepository'
import { useServiceOrderList } from './useServiceOrderList'
import OrderDisputeDialog from './components/OrderDisputeDialog.vue'
import OrderReviewDialog from './components/OrderReviewDialog.vue'
import ProviderServiceOrderCard from './components/ProviderServiceOrderCard.vue'

const order = (fields: Record<string, unknown> = {}): ServiceOrder => normalizeServiceOrder({ id: '1', status: 'IN_SERVICE', viewerRole: 'PROVIDER', orderKind: 'COACHING', version: 3, ...fields })
const picture = (name: string, size = 1000, type = 'image/png') => {
  const file = new File(['x'], name, { type })
  Object.defineProperty(file, 'size', { value: size })
  return file
}

afterEach(() => vi.restoreAllMocks())

describe('order list state', () => {
  it('moves to the first tab with orders until the user chooses one', async () => {
    const page = vi.fn(async (): Promise<ServiceOrderPage> => ({ rows: [], nextCursor: '' }))
    const list = useServiceOrderList(() => true, { page, statusCounts: async () => ({ ACCEPTED: 3 }) })
    await list.reload()
    expect(list.tab.value).toBe('ongoing')
    list.selectTab('todo')
    await list.reload()
    expect(list.tab.value).toBe('todo')
  })

  it('drops a page that answers after the tab changed and lists each row once', async () => {
    const slow = deferred<ServiceOrderPage>()
    const page = vi
      .fn()
      .mockReturnValueOnce(slow.promise)
      .mockResolvedValueOnce({ rows: [order({ id: '2' })], nextCursor: 'c1' })
      .mockResolvedValueOnce({ rows: [order({ id: '2' }), order({ id: '3' })], nextCursor: '' })
    const list = useServiceOrderList(() => true, { page, statusCounts: async () => ({}) })
    const first = list.loadFirst()
    list.selectTab('confirm')
    await flushPromises()
    slow.resolve({ rows: [order({ id: 'stale' })], nextCursor: 'x' })
    await first
    expect(list.rows.value.map((row) => row.id)).toEqual(['2'])
    list.onScroll(300, 500, 1000)
    expect(page).toHaveBeenCalledTimes(2)
    list.onScroll(340, 500, 1000)
    await flushPromises()
    expect(list.rows.value.map((row) => row.id)).toEqual(['2', '3'])
    list.onScroll(10_000, 500, 10_400)
    expect(page).toHaveBeenCalledTimes(3)
  })
})

describe('proofs', () => {
  it('keeps 5 of 12 pictures when 4 are submitted', () => {
    const files = Array.from({ length: 12 }, (_, i) => picture(`${i}.png`))
    const outcome = acceptProofFiles(files, '开局截图', 4, 0)
    expect(outcome.accepted).toHaveLength(5)
    expect(outcome.notices).toEqual(['最多 9 张，多出的 7 张没有加入'])
  })

  it.each([
    [[picture('a.pdf', 10, 'application/pdf')], 0, ['只能上传图片']],
    [[picture('big.png', 12 * 1024 * 1024)], 0, ['单张图片不能超过10MB']],
    [[picture('a.png')], 9, ['开局截图最多 9 张']],
  ])('refuses %#', (files, submitted, notices) => {
    expect(acceptProofFiles(files, '开局截图', submitted, 0)).toEqual({ accepted: [], notices })
  })

  it('uploads no file twice when the attach call is retried', async () => {
    const files = [picture('a.png'), picture('b.png')]
    const uploadFile = vi.fn(async (file: File) => ({ url: '', fileName: file.name, ossId: `id-${file.name}` }))
    const uploadProof = vi.fn().mockRejectedValueOnce(new Error('版本冲突')).mockImplementation(async (o: ServiceOrder) => o)
    const target = order({ status: 'ACCEPTED' })
    await expect(uploadOrderProofs(target, 'LOGIN', files, { uploadFile, uploadProof })).rejects.toThrow('版本冲突')
    const done = await uploadOrderProofs(target, 'LOGIN', files, { uploadFile, uploadProof })
    expect(done.text).toBe('开局截图已上传 2 张')
    expect(uploadFile).toHaveBeenCalledTimes(2)
    expect(uploadProof).toHaveBeenLastCalledWith(target, 'LOGIN', ['id-a.png', 'id-b.png'])
  })

  it('refuses more files than the phase has room for', async () => {
    const full = order({ proofs: Array.from({ length: 9 }, () => ({ kind: 'LOGIN', url: 'u' })) })
    await expect(uploadOrderProofs(full, 'LOGIN', [picture('a.png')], { uploadFile: vi.fn(), uploadProof: vi.fn() })).rejects.toThrow('开局截图已传满 9 张')
  })
})

describe('dispute dialog', () => {
  it('needs two presses with a failed upload and then sends only the good ids', async () => {
    const upload = vi.fn(async (file: File) => {
      if (file.name === 'bad.png') throw new Error('网络错误')
      return { ossId: `id-${file.name}` }
    })
    const wrapper = mount(OrderDisputeDialog, { props: { open: false, upload } })
    await wrapper.setProps({ open: true })
    ;(wrapper.vm as unknown as { add(files: File[]): void }).add([picture('good.png'), picture('bad.png')])
    await flushPromises()
    await wrapper.find('[data-testid="dispute-reason"]').setValue('  老板不上线  ')
    await wrapper.find('[data-testid="dispute-submit"]').trigger('click')
    expect(wrapper.emitted('submit')).toBeUndefined()
    expect(wrapper.find('[data-testid="dispute-warning"]').text()).toBe('有 1 份证据上传失败，已成功 1 份。再次点击「提交」将只提交已上传的证据（之后可在订单群里补充给客服）。')
    expect(wrapper.find('[data-testid="dispute-submit"]').text()).toBe('仍然提交')
    await wrapper.find('[data-testid="dispute-submit"]').trigger('click')
    expect(wrapper.emitted('submit')?.[0]).toEqual([{ reason: '老板不上线', evidenceOssIds: ['id-good.png'] }])
  })

  it('refuses a 12 MB picture and accepts a 12 MB document', async () => {
    const upload = vi.fn(async (file: File) => ({ ossId: file.name }))
    const wrapper = mount(OrderDisputeDialog, { props: { open: true, upload } })
    ;(wrapper.vm as unknown as { add(files: File[]): void }).add([picture('big.png', 12 * 1024 * 1024), picture('big.pdf', 12 * 1024 * 1024, 'application/pdf')])
    await flushPromises()
    expect(upload).toHaveBeenCalledTimes(1)
    expect(upload.mock.calls[0][0].name).toBe('big.pdf')
  })
})

describe('review dialog', () => {
  it('takes keys 1 to 5 only outside the text area', async () => {
    const wrapper = mount(OrderReviewDialog, { props: { open: false }, attachTo: document.body })
    await wrapper.setProps({ open: true })
    window.dispatchEvent(new KeyboardEvent('keydown', { key: '3' }))
    await nextTick()
    expect(wrapper.find('[data-testid="review-rating"]').text()).toBe('3 星')
    const area = wrapper.find('[data-testid="review-text"]')
    area.element.dispatchEvent(new KeyboardEvent('keydown', { key: '1', bubbles: true }))
    await nextTick()
    expect(wrapper.find('[data-testid="review-rating"]').text()).toBe('3 星')
    await area.setValue('  很好  ')
    await wrapper.find('[data-testid="review-submit"]').trigger('click')
    expect(wrapper.emitted('submit')?.[0]).toEqual([{ rating: 3, reviewText: '很好' }])
    wrapper.unmount()
  })
})

describe('provider card', () => {
  it.each([
    [{ status: 'WAITING_ACCEPT' }, '接单', ['拒绝接单']],
    [{ status: 'SUBMITTED' }, '查看详情', ['申请介入']],
    [{ status: 'IN_SERVICE', proofs: [{ kind: 'LOGIN', url: 'u' }] }, '上传结单截图', ['申请介入']],
  ])('offers the actions of %j', (fields, main, secondary) => {
    const wrapper = mount(ProviderServiceOrderCard, { props: { order: order({ customerName: '<b>阿九</b>', ...fields }) } })
    expect(wrapper.find('[data-testid="provider-card-main"]').text()).toBe(main)
    expect(wrapper.findAll('.provider-card__actions .kit-button:not([data-testid])').map((b) => b.text())).toEqual(secondary)
    expect(wrapper.html()).not.toContain('<b>阿九</b>')
  })
})

describe('order sheet and platform notices', () => {
  it('reloads the open order on each notice revision, but not while another sheet covers it', async () => {
    const { serviceOrderRepository } = await import('./serviceOrderRepository')
    const { platformNoticeStore } = await import('@/core/notices/platformNoticeStore')
    const { default: ServiceOrderDetailView } = await import('./components/ServiceOrderDetailView.vue')
    const detail = vi.spyOn(serviceOrderRepository, 'serviceOrderDetail').mockResolvedValue(order({ viewerRole: 'BUYER', status: 'ACCEPTED' }))
    const wrapper = mount({ components: { ServiceOrderDetailView }, template: '<KeepAlive><ServiceOrderDetailView v-if="shown" order-id="1" /></KeepAlive>', data: () => ({ shown: true }) })
    await flushPromises()
    expect(detail).toHaveBeenCalledTimes(1)

    platformNoticeStore.revision += 1
    await flushPromises()
    expect(detail).toHaveBeenCalledTimes(2)

    await wrapper.setData({ shown: false })
    platformNoticeStore.revision += 1
    await flushPromises()
    // Coming back reloads once; the revision seen while hidden adds nothing.
    await wrapper.setData({ shown: true })
    await flushPromises()
    expect(detail).toHaveBeenCalledTimes(3)
    wrapper.unmount()
  })
})

describe('order sheet split entry', () => {
  const plan = (fields: Record<string, unknown>) => ({ orderId: '1', orderNo: 'SO1', parts: 1, ownerPercent: 100, slots: [], viewerRole: 'OWNER', editable: true, canCreate: false, maxParts: 10, ...fields })
  const slot = { slotNo: 1, status: 'INVITED', percent: 33 }
  it.each([
    { name: 'an owner of an editable plan without shares', fields: { status: 'ACCEPTED', split: plan({}) }, entry: '拆分订单' },
    { name: 'an owner with shares', fields: { status: 'ACCEPTED', split: plan({ slots: [slot] }) }, entry: '管理拆分' },
    { name: 'an owner once the plan is locked', fields: { status: 'SUBMITTED', split: plan({ slots: [slot], editable: false }) }, entry: null },
    { name: 'a member', fields: { status: 'ACCEPTED', viewerRole: 'MEMBER', split: plan({ slots: [slot], viewerRole: 'MEMBER', viewerSlotNo: 1 }) }, entry: null },
  ])('$name sees $entry', async ({ fields, entry }) => {
    const { serviceOrderRepository } = await import('./serviceOrderRepository')
    const events = await import('@/core/events')
    const { default: ServiceOrderDetailView } = await import('./components/ServiceOrderDetailView.vue')
    vi.spyOn(serviceOrderRepository, 'serviceOrderDetail').mockResolvedValue(order(fields))
    const opened = vi.spyOn(events, 'dispatchOpenDetailSheet').mockImplementation(() => {})
    const wrapper = mount(ServiceOrderDetailView, { props: { orderId: '1' } })
    await flushPromises()
    const button = wrapper.find('[data-testid="order-split-entry"]')
    expect(button.exists() ? button.text() : null).toBe(entry)
    if (entry) {
      await button.trigger('click')
      expect(opened).toHaveBeenCalledWith({ kind: 'orderSplit', orderId: '1' })
    }
    wrapper.unmount()
  })
})
