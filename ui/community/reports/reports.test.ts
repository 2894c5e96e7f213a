import { flushPromises, mount } from '@vue/test-utils'
import { defineComponent, h, KeepAlive, ref } from 'vue'
import { afterEach, describe, expect, it, vi } from 'vitest'
import { readBlackroomRecord, readUserReport, reportRepository } from '@/core/repositories/reportRepository'
import BlackroomDetailView from './BlackroomDetailView.vue'
import MyReportsList from './MyReportsList.vue'
import ReportDetailView from './ReportDetailView.vue'

afterEach(() => vi.restoreAllMocks())

const RECORD = readBlackroomRecord({ id: 'b1', maskedUsername: 'li***', maskedNickname: '小*', reasonLabel: '脱离平台交易', scope: 'ACCOUNT', banDurationCode: '7d', banStartTime: '2026-03-01 10:00:00' })

describe('BlackroomDetailView', () => {
  it('shows the list copy at once and keeps it when the record cannot be loaded', async () => {
    let fail: (error: Error) => void = () => {}
    vi.spyOn(reportRepository, 'blackroomDetail').mockReturnValue(new Promise((_resolve, reject) => (fail = reject)))
    const wrapper = mount(BlackroomDetailView, { props: { recordId: 'b1', initial: RECORD } })
    expect(wrapper.text()).toContain('li***')
    expect(wrapper.text()).toContain('封禁理由')
    expect(wrapper.text()).toContain('7 天')
    fail(new Error('网络错误'))
    await flushPromises()
    expect(wrapper.text()).toContain('li***')
    expect(wrapper.text()).not.toContain('网络错误')
  })
})

describe('ReportDetailView', () => {
  it.each([
    ['a pending report', { status: 'PENDING' }, '平台审核中', false],
    ['an approved ban', { status: 'APPROVED', resultAction: 'BAN', banDurationCode: '7d', handleTime: '2026-03-02 10:00:00' }, '举报已核实', true],
  ])('%s: the result title, the penalty only when approved, no evidence heading without pictures', async (_label, fields, title, penalty) => {
    vi.spyOn(reportRepository, 'myReport').mockResolvedValue(readUserReport({ id: 'r1', reasonName: '辱骂骚扰', targetNickname: '<b>坏人</b>', ...fields }))
    const wrapper = mount(ReportDetailView, { props: { reportId: 'r1' } })
    await flushPromises()
    expect(wrapper.text()).toContain(title)
    expect(wrapper.text().includes('处理结果：封禁7 天')).toBe(penalty)
    expect(wrapper.text()).not.toContain('证据截图')
    // A name carrying markup shows as text.
    expect(wrapper.text()).toContain('<b>坏人</b>')
    expect(wrapper.text().includes('处理时间')).toBe(penalty)
  })
})

describe('MyReportsList', () => {
  it('reloads when it is shown again, and keeps its rows when a reload fails', async () => {
    const rows = [readUserReport({ id: 'r1', reasonName: '辱骂骚扰', status: 'APPROVED' })]
    const load = vi.spyOn(reportRepository, 'myReports').mockResolvedValue({ rows, total: 1 })
    const shown = ref(true)
    const Host = defineComponent({ setup: () => () => h(KeepAlive, null, [shown.value ? h(MyReportsList) : h('p', 'other')]) })
    const wrapper = mount(Host)
    await flushPromises()
    expect(load).toHaveBeenCalledTimes(1)
    expect(wrapper.text()).toContain('已核实')
    load.mockRejectedValueOnce(new Error('网络错误'))
    shown.value = false
    await flushPromises()
    shown.value = true
    await flushPromises()
    expect(load).toHaveBeenCalledTimes(2)
    expect(wrapper.text()).toContain('辱骂骚扰')
  })
})
