import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { flushPromises, mount } from '@vue/test-utils'
import { ApiError } from '@/core/envelope'
import { storage } from '@/core/storage'
import { resetToastsForTests, toast } from '@/core/toast'
import { gameCatalogService } from '@/market'
import { staffOrderRepositoryFake } from './testSupport'
import { staffOrderStatusText, staffOrderStatusTone } from '../serviceOrderRules'
import { CAPABILITY_CACHE_PREFIX, staffCapabilitiesStore } from '../staffCapabilitiesStore'
import { readStaffOrder, type StaffOrder } from '../staffOrderRepository'
import OrderWorkbenchCreate from './OrderWorkbenchCreate.vue'
import OrderWorkbenchPane from './OrderWorkbenchPane.vue'
import {
  buyerRoleText,
  claimableNumber,
  entryRequestId,
  filterEntryAmount,
  orderCardHint,
  orderTimeline,
  pageCount,
  responseTimeText,
  splitMemberLine,
} from './workbenchRules'

const order = (fields: Record<string, unknown>): StaffOrder => readStaffOrder({ id: '1', orderNo: 'SO1', ...fields })

describe('workbench texts', () => {
  it.each([
    ['PENDING_DISPATCH', '待我处理', 'attention'],
    ['HALL_OPEN', '大厅待抢', 'waiting'],
    ['IN_SERVICE', '服务中', 'active'],
    ['COMPLETED', '已完成', 'success'],
    ['CANCELLED', '已取消', 'closed'],
    ['DISPUTE', '纠纷中', 'danger'],
    ['MYSTERY', '处理中', 'unknown'],
  ])('the chip of %s reads %s in tone %s', (status, text, tone) => {
    expect([staffOrderStatusText(status), staffOrderStatusTone(status)]).toEqual([text, tone])
  })

  it.each([
    [null, '—'],
    [0, '—'],
    [-5, '—'],
    [59, '59 秒'],
    [60, '1 分'],
    [252, '4 分 12 秒'],
  ])('a response time of %s seconds reads %s', (seconds, text) => {
    expect(responseTimeText(seconds)).toBe(text)
  })

  it.each([
    [{ frozen: '1', frozenReason: '', status: 'HALL_OPEN' }, '已冻结：人工核查中', 'danger'],
    [{ status: 'PENDING_DISPATCH' }, '新订单派给你了，核对需求后发布到接单大厅', 'warning'],
    [{ status: 'SUBMITTED' }, '已提交完成凭证，等买家确认', 'plain'],
    [{ status: 'REVIEW' }, '点击查看详情', 'plain'],
  ])('the card hint of %o', (fields, text, tone) => {
    expect(orderCardHint(order(fields))).toEqual({ text, tone })
  })

  it('counts pages of 20 and names unregistered buyers', () => {
    expect([pageCount(0), pageCount(20), pageCount(41)]).toEqual([1, 1, 3])
    expect(buyerRoleText(order({ buyerUserId: null }))).toBe('买家（未注册） · 买家注册后用「绑定第三方订单」认领')
    expect(buyerRoleText(order({ buyerUserId: 'u1' }))).toBe('买家')
  })

  it('writes split members with estimates and proofs only where they apply', () => {
    const [owner, open] = order({ split: { members: [{ slotNo: 0, owner: true, status: 'OWNER', percent: 50, amount: '40.00', startProof: true }, { slotNo: 2, status: 'OPEN', percent: 20 }] } }).split!.members
    expect(splitMemberLine(owner)).toBe('主接单 · 50% · 预计 ¥40.00 · 开始截图已传 · 完单截图未传')
    expect(splitMemberLine(open)).toBe('第 2 份 · 待分享 · 20%')
  })

  it('builds the timeline from the order when the server sends no events, newest first', () => {
    const built = orderTimeline(order({ orderSource: 'EXTERNAL_CHANNEL', createTime: '2026-12-16 10:00:00', payTime: '2026-12-16 10:01:00', grabTime: '2026-12-16 10:09:00', grabSource: 'AUTO', masterName: '大熊', frozen: '1', frozenTime: '2026-12-16 11:00:00' }))
    expect(built.map((entry) => [entry.title, entry.description])).toEqual([
      ['订单冻结', '人工核查中'],
      ['系统派给大神', '大熊'],
      ['买家已付款', ''],
      ['创建订单', '外部渠道'],
    ])
    const served = orderTimeline(order({ events: [{ title: 'A', time: '2026-12-16 10:00:00' }, { title: '无时间', time: '' }, { title: 'B', time: '2026-12-16 12:00:00' }] }))
    expect(served.map((entry) => entry.title)).toEqual(['B', 'A'])
  })

  it.each([
    ['1234567.999', '1234567.99'],
    ['12345678.999', '12345678'],
    ['¥1,288.5元', '1288.5'],
    ['1.2.3', '1.2'],
    ['abc', ''],
  ])('the entry amount %s keeps %s', (typed, kept) => {
    expect(filterEntryAmount(typed)).toBe(kept)
  })

  it.each([
    ['TB-2026_01', true],
    [' TB 2026 ', true],
    ['abc', false],
    ['淘宝#123', false],
    ['A'.repeat(65), false],
  ])('the outside number %s can be claimed: %s', (number, claimable) => {
    expect(claimableNumber(number)).toBe(claimable)
  })

  it('draws request ids from microseconds since the epoch', () => {
    expect(entryRequestId({ timeOrigin: 1_700_000_000_000.5, now: () => 12.3456 })).toBe('cs-1700000000012845')
  })
})

function grantOrderRole(): void {
  storage.set(CAPABILITY_CACHE_PREFIX + 'staff-test', JSON.stringify({ staff: true, roles: ['ORDER_SERVICE'], capabilities: [] }))
  staffCapabilitiesStore.reset()
  staffCapabilitiesStore.bindAccount('staff-test')
}

describe('the order-service pane with a fake repository', () => {
  beforeEach(() => {
    resetToastsForTests()
    grantOrderRole()
    vi.spyOn(gameCatalogService, 'catalogMap').mockResolvedValue(new Map())
  })
  afterEach(() => staffCapabilitiesStore.reset())

  it('pages 41 orders as 1 / 3 and returns to page 1 on a filter', async () => {
    const fake = staffOrderRepositoryFake(41)
    const wrapper = mount(OrderWorkbenchPane, { attachTo: document.body })
    await flushPromises()
    expect(wrapper.get('[data-testid="workbench-pager"]').text()).toBe('1 / 3')
    await wrapper.findAll('.wb-pager button')[1].trigger('click')
    await flushPromises()
    expect(wrapper.get('[data-testid="workbench-pager"]').text()).toBe('2 / 3')
    await wrapper.findAll('.wb-filters button').find((b) => b.text() === '待我处理')!.trigger('click')
    await flushPromises()
    expect(fake.orders.mock.calls.at(-1)?.[0]).toMatchObject({ pageNum: 1, status: 'PENDING_DISPATCH' })
    wrapper.unmount()
  })

  it('revokes the role without a toast when a publish is answered 403', async () => {
    const fake = staffOrderRepositoryFake(3)
    fake.publish.mockRejectedValue(new ApiError('没有订单客服权限', 403))
    const wrapper = mount(OrderWorkbenchPane, { attachTo: document.body })
    await flushPromises()
    await wrapper.get('.wb-order .kit-button--primary').trigger('click')
    await flushPromises()
    const confirm = [...document.querySelectorAll<HTMLButtonElement>('.workbench-dialog button')].find((b) => b.textContent?.includes('确定发布'))!
    confirm.click()
    await flushPromises()
    expect(fake.publish).toHaveBeenCalledWith('o0')
    expect(staffCapabilitiesStore.isOrderService.value).toBe(false)
    expect(toast.state.items).toEqual([])
    wrapper.unmount()
  })

  it('sends nothing when the freeze question is cancelled', async () => {
    const fake = staffOrderRepositoryFake(3)
    const wrapper = mount(OrderWorkbenchPane, { attachTo: document.body })
    await flushPromises()
    await wrapper.findAll('.wb-order .kit-button').find((b) => b.text() === '冻结')!.trigger('click')
    await flushPromises()
    const cancel = [...document.querySelectorAll<HTMLButtonElement>('.workbench-dialog button')].find((b) => b.textContent?.trim() === '取消')!
    cancel.click()
    await flushPromises()
    expect(fake.freeze).not.toHaveBeenCalled()
    expect(document.querySelector('.workbench-dialog')).toBeNull()
    wrapper.unmount()
  })
})

describe('the entry with a fake repository', () => {
  beforeEach(() => {
    resetToastsForTests()
    grantOrderRole()
    vi.spyOn(gameCatalogService, 'catalogMap').mockResolvedValue(new Map())
  })

  async function toStepTwo() {
    const fake = staffOrderRepositoryFake(0)
    const wrapper = mount(OrderWorkbenchCreate, { attachTo: document.body })
    await flushPromises()
    await wrapper.findAll('.wb-segment button').find((b) => b.text() === '自定义')!.trigger('click')
    await wrapper.get('.wb-form input').setValue('周末开黑')
    const amount = wrapper.get('[data-testid="entry-amount"]')
    ;(amount.element as HTMLInputElement).value = '88.5'
    await amount.trigger('input')
    await wrapper.get('[data-testid="entry-next"]').trigger('click')
    await flushPromises()
    return { fake, wrapper }
  }

  it.each([
    ['12345678.999', '12345678'],
    ['1234567.999', '1234567.99'],
    ['1288.5元', '1288.5'],
  ])('the amount typed key by key as %s keeps %s, as when typed at once', async (typed, kept) => {
    staffOrderRepositoryFake(0)
    const wrapper = mount(OrderWorkbenchCreate, { attachTo: document.body })
    await flushPromises()
    await wrapper.findAll('.wb-segment button').find((b) => b.text() === '自定义')!.trigger('click')
    const amount = wrapper.get('[data-testid="entry-amount"]')
    const field = amount.element as HTMLInputElement
    for (const key of typed) {
      field.value += key
      await amount.trigger('input')
    }
    expect(field.value).toBe(kept)
    // Deleting the last character and typing again starts from what the field shows.
    field.value = kept.slice(0, -1)
    await amount.trigger('input')
    field.value += '0'
    await amount.trigger('input')
    expect(field.value).toBe(`${kept.slice(0, -1)}0`)
    wrapper.unmount()
  })

  it('stops an unclaimable outside number of an unregistered buyer before the server check', async () => {
    const { fake, wrapper } = await toStepTwo()
    await wrapper.get('[data-testid="entry-external-no"]').setValue('淘宝#1234')
    await wrapper.get('[data-testid="entry-buyer-ref"]').setValue('李女士')
    await wrapper.get('[data-testid="entry-next"]').trigger('click')
    await flushPromises()
    expect(fake.checkExternalOrder).not.toHaveBeenCalled()
    expect(toast.state.items.map((item) => item.message)).toEqual(['第三方订单号只能包含字母、数字、_ 和 -，长度 4~64'])
    expect(wrapper.get('[data-testid="entry-next"]').text()).toBe('下一步 · 填写需求')
    wrapper.unmount()
  })

  it('keeps the request id for an unchanged resubmission and draws a new one when the content changed', async () => {
    const { fake, wrapper } = await toStepTwo()
    await wrapper.get('[data-testid="entry-external-no"]').setValue('TB-0001')
    await wrapper.get('[data-testid="entry-buyer-ref"]').setValue('李女士')
    await wrapper.get('[data-testid="entry-next"]').trigger('click')
    await flushPromises()
    fake.createOrder.mockRejectedValueOnce(new ApiError('录单失败', -1, { outcomeUnknown: true })).mockRejectedValueOnce(new ApiError('服务繁忙', 500))
    const submit = async () => {
      await wrapper.get('[data-testid="entry-next"]').trigger('click')
      await flushPromises()
    }
    await submit()
    await submit()
    await wrapper.get('textarea').setValue('改了备注')
    await submit()
    const ids = fake.createOrder.mock.calls.map(([request]) => request.requestId as string)
    expect(ids[0]).toMatch(/^cs-\d+$/)
    expect(ids[1]).toBe(ids[0])
    expect(ids[2]).not.toBe(ids[0])
    expect(fake.createOrder.mock.calls[2][0]).toMatchObject({ custom: true, customTitle: '周末开黑', customAmount: '88.5', externalBuyerRef: '李女士', buyerNote: '改了备注', quantity: 1 })
    expect(toast.state.items.map((item) => item.message)).toContain('订单已录入，已发布到接单大厅')
    expect(wrapper.get('[data-testid="entry-next"]').text()).toBe('下一步 · 订单与买家')
    wrapper.unmount()
  })
})
