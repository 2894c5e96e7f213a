// The HR workbench's views with a fake repository: a 403 revokes the role quietly, the one application
// action, focus requests, the reception status, the level adjustment and the archive's renewal action.
import { flushPromises, mount, type VueWrapper } from '@vue/test-utils'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { ApiError } from '@/core/envelope'
import { useBrowserRuntimeForTests } from '@/core/shell/fake'
import { resetStorageForTests } from '@/core/storage'
import { resetToastsForTests, toast } from '@/core/toast'
import { staffCapabilitiesStore } from '../../staffCapabilitiesStore'
import HrApplicationDetail from './components/HrApplicationDetail.vue'
import HrAvatar from './components/HrAvatar.vue'
import HrProviderDetail from './components/HrProviderDetail.vue'
import HrWorkbenchPane from './components/HrWorkbenchPane.vue'
import { hrWorkbenchRepository } from './hrWorkbenchRepository'
import { readHrApplication, readHrRelation, readHrRelationDetail, readHrStaffProfile, readHrSummary } from './hrRecords'

const profile = readHrStaffProfile({ id: 'H1', staffNo: 'HR01', nickname: '小周', workStatus: 'AVAILABLE', version: 3, platformWelcomeMessage: '平台欢迎语' })
const summary = readHrSummary({ assignedCount: 2, averageFirstHandlingSeconds30d: 3661, firstHandlingSampleCount30d: 4 })
const application = (status: string, version = 5) =>
  readHrApplication({
    id: '7001',
    applicationNo: 'RZ1',
    applicantNickname: '小鹿乱撞',
    status,
    version,
    intents: [
      { id: '1', gameId: '101', gameName: '星陨战场', serviceType: 'COMPANION' },
      { id: '2', gameId: '101', gameName: '星陨战场', serviceType: 'COACHING' },
    ],
  })
const relation = readHrRelation({ id: '9101', applicationId: '7008', applicationStatus: 'APPROVED', nickname: '雪见', renewalContractId: '8190', renewalContractNo: 'HT-R', renewalContractStatus: 'REQUESTED' })
const relationDetail = (vipLevel: number) =>
  readHrRelationDetail({
    relation: { ...relation, id: '9101', applicationId: '7008' },
    member: { vipLevel, levelName: vipLevel === 1 ? '白银大神' : '黄金大神', vipActive: true, vipExpireTime: '2027-03-01 00:00:00', levels: [{ vipLevel: 1, levelName: '白银大神' }, { vipLevel: 2, levelName: '黄金大神' }] },
    contracts: [
      { contractNo: 'HT-1', status: 'ACTIVE', depositStatus: 'PAID', depositRequiredAmount: '500.00', depositRefundableAmount: '-20.5', scopes: [{ gameId: '101', gameName: '星陨战场', serviceType: 'COMPANION', themeColor: '0xFF7C3AED' }] },
      { contractNo: 'HT-R', contractType: 'RENEWAL', status: 'REQUESTED' },
    ],
  })

let wrapper: VueWrapper | null = null
const messages = () => toast.state.items.map((item) => item.message)
const button = (text: string) => [...document.querySelectorAll('button')].find((b) => b.textContent?.trim() === text)

beforeEach(() => {
  useBrowserRuntimeForTests()
  resetStorageForTests()
  resetToastsForTests()
  staffCapabilitiesStore.reset()
})

afterEach(() => {
  wrapper?.unmount()
  wrapper = null
  document.body.innerHTML = ''
  staffCapabilitiesStore.reset()
})

describe('HR workbench pane', () => {
  it('revokes HR_SERVICE on a 403 and shows no error', async () => {
    const revoke = vi.spyOn(staffCapabilitiesStore, 'revokeRole')
    vi.spyOn(hrWorkbenchRepository, 'me').mockRejectedValue(new ApiError('无权限', 403))
    vi.spyOn(hrWorkbenchRepository, 'summary').mockResolvedValue(summary)
    wrapper = mount(HrWorkbenchPane, { attachTo: document.body })
    await flushPromises()
    expect(revoke).toHaveBeenCalledWith('HR_SERVICE')
    expect(messages()).toEqual([])
    expect(wrapper.text()).not.toContain('工作概览加载失败')
  })

  it('shows the overview, sends nothing for the same reception status, and a change with the version', async () => {
    vi.spyOn(hrWorkbenchRepository, 'me').mockResolvedValue(profile)
    vi.spyOn(hrWorkbenchRepository, 'summary').mockResolvedValue(summary)
    const update = vi.spyOn(hrWorkbenchRepository, 'updateWorkStatus').mockResolvedValue({ ...profile, workStatus: 'BUSY', version: 4 })
    wrapper = mount(HrWorkbenchPane, { attachTo: document.body })
    await flushPromises()
    expect(wrapper.text()).toContain('1 小时 1 分钟')
    expect(wrapper.text()).toContain('近 30 天平均首次处理 · 4 个样本')
    const dashboard = wrapper.getComponent({ name: 'HrDashboard' })
    dashboard.vm.$emit('change-status', 'AVAILABLE')
    await flushPromises()
    expect(update).not.toHaveBeenCalled()
    dashboard.vm.$emit('change-status', 'BUSY')
    await flushPromises()
    expect(update).toHaveBeenCalledWith('BUSY', 3)
    expect(messages()).toContain('接待状态已更新')
  })

  it.each([
    ['relation', true],
    ['relations', false],
  ])('opens the relations for a focus request on "%s", focusing one provider: %s', async (view, focused) => {
    vi.spyOn(hrWorkbenchRepository, 'me').mockResolvedValue(profile)
    vi.spyOn(hrWorkbenchRepository, 'summary').mockResolvedValue(summary)
    vi.spyOn(hrWorkbenchRepository, 'relations').mockResolvedValue({ rows: [relation], total: 1 })
    vi.spyOn(hrWorkbenchRepository, 'relationDetail').mockResolvedValue(relationDetail(1))
    wrapper = mount(HrWorkbenchPane, { props: { focusRequest: { target: { view, id: '9101' }, token: 1 } }, attachTo: document.body })
    await flushPromises()
    expect(wrapper.find('[data-testid="hr-relations"]').exists()).toBe(true)
    expect(wrapper.find('[data-testid="hr-provider-detail"]').exists()).toBe(focused)
  })
})

describe('HR application detail', () => {
  it('offers "开始沟通" in ASSIGNED, sends it with the version, and then offers the contact', async () => {
    const load = vi.spyOn(hrWorkbenchRepository, 'application').mockResolvedValueOnce(application('ASSIGNED', 5)).mockResolvedValue(application('COMMUNICATING', 6))
    vi.spyOn(hrWorkbenchRepository, 'logs').mockResolvedValue({ rows: [], total: 0 })
    const act = vi.spyOn(hrWorkbenchRepository, 'executeAction').mockResolvedValue()
    wrapper = mount(HrApplicationDetail, { props: { applicationId: '7001' }, attachTo: document.body })
    await flushPromises()
    expect(wrapper.text()).toContain('1 个游戏 · 2 个服务')
    expect(button('联系申请人')).toBeUndefined()
    button('开始沟通')!.click()
    await flushPromises()
    expect(document.body.textContent).toContain('确定对申请 RZ1 执行此操作？')
    button('确认')!.click()
    await flushPromises()
    expect(act).toHaveBeenCalledWith('7001', 'START_COMMUNICATION', 5)
    expect(load).toHaveBeenCalledTimes(2)
    expect(messages()).toContain('处理成功')
    expect(wrapper.emitted('changed')).toHaveLength(1)
    expect(wrapper.get('[data-testid="hr-application-status"]').text()).toBe('沟通中')
    expect(button('联系申请人')).toBeDefined()
    expect(button('开始沟通')).toBeUndefined()
  })

  it('emits forbidden, without a toast, when the action is answered 403', async () => {
    vi.spyOn(hrWorkbenchRepository, 'application').mockResolvedValue(application('ASSIGNED'))
    vi.spyOn(hrWorkbenchRepository, 'logs').mockResolvedValue({ rows: [], total: 0 })
    vi.spyOn(hrWorkbenchRepository, 'executeAction').mockRejectedValue(new ApiError('无权限', 403))
    wrapper = mount(HrApplicationDetail, { props: { applicationId: '7001' }, attachTo: document.body })
    await flushPromises()
    button('开始沟通')!.click()
    await flushPromises()
    button('确认')!.click()
    await flushPromises()
    expect(wrapper.emitted('forbidden')).toHaveLength(1)
    expect(messages()).toEqual([])
  })
})

describe('HR provider file', () => {
  it('adjusts an active membership with the reason typed and reloads', async () => {
    vi.spyOn(hrWorkbenchRepository, 'relationDetail').mockResolvedValueOnce(relationDetail(1)).mockResolvedValue(relationDetail(2))
    const adjust = vi.spyOn(hrWorkbenchRepository, 'adjustRelationVipLevel').mockResolvedValue()
    wrapper = mount(HrProviderDetail, { props: { relation }, attachTo: document.body })
    await flushPromises()
    expect(button('白银大神')!.disabled).toBe(true)
    button('黄金大神')!.click()
    await flushPromises()
    expect(document.body.textContent).toContain('当前白银大神，只调整等级，有效期不变。')
    const input = document.querySelector<HTMLTextAreaElement>('[role="dialog"] textarea')!
    input.value = '  表现优秀  '
    input.dispatchEvent(new Event('input'))
    await flushPromises()
    button('确认调整')!.click()
    await flushPromises()
    expect(adjust).toHaveBeenCalledWith('9101', 2, '表现优秀')
    expect(messages()).toContain('已调整为黄金大神')
    expect(button('黄金大神')!.disabled).toBe(true)
  })

  it('shows the deposit figures of an archived contract and offers the renewal only on the renewal contract', async () => {
    vi.spyOn(hrWorkbenchRepository, 'relationDetail').mockResolvedValue(relationDetail(1))
    wrapper = mount(HrProviderDetail, { props: { relation }, attachTo: document.body })
    await flushPromises()
    await wrapper.get('[data-contract="HT-1"]').trigger('click')
    const dialog = document.querySelector('[data-testid="hr-archive-dialog"]')!
    expect(dialog.textContent).toContain('¥500.00')
    expect(dialog.textContent).toContain('-¥20.50')
    expect(button('处理续约')).toBeUndefined()
    button('关闭（Esc）')!.click()
    await flushPromises()
    await wrapper.get('[data-contract="HT-R"]').trigger('click')
    button('处理续约')!.click()
    await flushPromises()
    expect(wrapper.emitted('open-renewal')).toEqual([[{ applicationId: '7008', contractId: '8190' }]])
    expect(document.querySelector('[data-testid="hr-archive-dialog"]')).toBeNull()
  })
})

describe('HR avatar', () => {
  it.each([
    ['a blank URL', { url: '  ', name: ' 小周' }, '小'],
    ['no URL and no name', { url: null, name: '', fallback: '申' }, '申'],
  ])('shows the letter for %s', (_name, props, letter) => {
    const w = mount(HrAvatar, { props })
    expect(w.find('img').exists()).toBe(false)
    expect(w.text()).toBe(letter)
    w.unmount()
  })

  it('switches a picture that fails to load to the letter, at round(size × 0.38) pixels', async () => {
    const w = mount(HrAvatar, { props: { url: 'https://img.example/a.png', name: '雪见', size: 44 } })
    await w.get('img').trigger('error')
    expect(w.text()).toBe('雪')
    expect((w.element as HTMLElement).style.fontSize).toBe('17px')
    w.unmount()
  })
})
