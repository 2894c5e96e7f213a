import { flushPromises, mount } from '@vue/test-utils'
import { afterEach, describe, expect, it, vi } from 'vitest'
import { h } from 'vue'
import { isStaffAccount } from '@/market'
import { meSectionView } from '@/me'
import { staffCapabilitiesStore } from '@/orders'
import { registerAreaExtensions } from './areaExtensions'

// The views other areas draw in the Me page stand in by their names.
vi.mock('@/settings/FeedbackPanel.vue', () => ({ __esModule: true, default: { render: () => h('p', 'feedback form') } }))
vi.mock('@/community/reports/MyReportsList.vue', () => ({ __esModule: true, default: { render: () => h('p', 'report list') } }))

afterEach(() => vi.restoreAllMocks())

describe('the extension points the app fills', () => {
  it('let the marketplace ask the orders whether the account is staff, until released', async () => {
    vi.spyOn(staffCapabilitiesStore, 'refresh').mockResolvedValue({ staff: true, roles: [], capabilities: [] })
    const release = registerAreaExtensions()
    expect(await isStaffAccount()).toBe(true)
    release()
    expect(await isStaffAccount()).toBe(false)
  })

  it.each([
    ['feedback', 'feedback form'],
    ['reports', 'report list'],
  ] as const)("draw the Me page's %s view from its area, until released", async (place, text) => {
    const release = registerAreaExtensions()
    const shown = mount({ render: () => h('div', [h(meSectionView(place))]) })
    await flushPromises()
    expect(shown.text()).toBe(text)
    release()
    const later = mount({ render: () => h('div', [h(meSectionView(place))]) })
    await flushPromises()
    expect(later.text()).toBe('')
  })
})
