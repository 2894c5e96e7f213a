// The masters pane and its widgets with fake timers: the stored page and the quiet reload, paging, youth
// mode, the ranking popover's delays, the ticker and banner and the favourite toggle.
import { flushPromises, mount } from '@vue/test-utils'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { h, ref } from 'vue'
import { useBrowserRuntimeForTests } from '@/core/shell/fake'
import { resetStorageForTests, storage, StorageKeys } from '@/core/storage'
import { reportRepository, type BlackroomRecord } from '@/core/repositories/reportRepository'
import { resetToastsForTests, toast } from '@/core/toast'
import { gameCatalogService, resetGameCatalogForTests } from './gameCatalogService'
import MastersBannerCarousel from './components/MastersBannerCarousel.vue'
import MastersBlackroomTicker from './components/MastersBlackroomTicker.vue'
import MastersPane from './components/MastersPane.vue'
import MastersRankHover from './components/MastersRankHover.vue'
import ProviderProfileView from './components/ProviderProfileView.vue'
import { PROVIDER_PAGE_KEY_PREFIX } from './providerPageCache'
import { publicProviderRepository } from './publicProviderRepository'
import { readPublicProvider } from './providerRecords'
import type { ProviderPageQuery } from './types'

// Youth mode as a switch the tests flip; its real store follows the server's status.
const youth = vi.hoisted(() => ({ restricted: null as unknown as { value: boolean } }))
vi.mock('@/core/youth/youthModeStore', () => {
  youth.restricted = ref(false)
  return { youthModeStore: { restricted: youth.restricted } }
})

// The animations are the player's business; here they only need a place.
const global = { stubs: { LottieIcon: true } }

const row = (n: number) => ({ publicUserId: `P${n}`, displayName: `大神${n}` })

function storePage(ageMs: number, count = 2): void {
  storage.set(`${PROVIDER_PAGE_KEY_PREFIX}_U1`, JSON.stringify({ rows: Array.from({ length: count }, (_, i) => row(i + 1)), total: 40, savedAt: Date.now() - ageMs }))
}

beforeEach(() => {
  vi.useFakeTimers()
  useBrowserRuntimeForTests()
  resetStorageForTests()
  localStorage.clear()
  resetToastsForTests()
  resetGameCatalogForTests()
  youth.restricted.value = false
  storage.set(StorageKeys.activeUserId, 'U1')
  vi.spyOn(gameCatalogService, 'fetchEnabled').mockResolvedValue([])
  vi.spyOn(publicProviderRepository, 'filterableBadges').mockResolvedValue([])
  vi.spyOn(publicProviderRepository, 'listDisplay').mockRejectedValue(new Error('x'))
  vi.spyOn(reportRepository, 'blackroom').mockResolvedValue([])
})

afterEach(() => {
  vi.useRealTimers()
  vi.unstubAllGlobals()
  document.body.innerHTML = ''
})

describe('masters pane', () => {
  it.each([
    [5 * 60_000, 0],
    [11 * 60_000, 1],
  ])('shows a stored page %i ms old at once and sends %i quiet requests', async (age, requests) => {
    storePage(age)
    const page = vi.spyOn(publicProviderRepository, 'page').mockResolvedValue({ rows: [], total: 0 })
    const pane = mount(MastersPane, { attachTo: document.body, global })
    // The pane's first render already holds the stored page: its head is measured without a notice
    // about an empty list.
    expect(pane.text()).not.toContain('该分类暂无大神')
    await flushPromises()
    expect(page).toHaveBeenCalledTimes(requests)
    expect(pane.text()).not.toContain('正在加载大神')
    pane.unmount()
  })

  it('never asks for page 3 while page 2 loads, and drops a next page that a page-1 load overtook', async () => {
    storePage(0, 20)
    let answerNext: (value: { rows: ReturnType<typeof readPublicProvider>[]; total: number }) => void = () => {}
    const asked: ProviderPageQuery[] = []
    vi.spyOn(publicProviderRepository, 'page').mockImplementation((query) => {
      asked.push(query)
      if (query.pageNum === 1) return Promise.resolve({ rows: [readPublicProvider(row(1))], total: 40 })
      return new Promise((resolve) => (answerNext = resolve))
    })
    const pane = mount(MastersPane, { attachTo: document.body, global })
    await flushPromises()
    const more = () => pane.findAll('button').find((button) => ['加载更多', '正在加载...'].includes(button.text()))
    await more()!.trigger('click')
    await more()!.trigger('click')
    expect(asked.map((query) => query.pageNum)).toEqual([2])
    // A filter change starts a page-1 load; the late page 2 must not be appended to its answer.
    await pane.find('[aria-label="性别"] button:nth-child(2)').trigger('click')
    await flushPromises()
    answerNext({ rows: [readPublicProvider(row(99))], total: 40 })
    await flushPromises()
    expect(asked.map((query) => query.pageNum)).toEqual([2, 1])
    expect(pane.text()).not.toContain('大神99')
    pane.unmount()
  })

  it('clears the filters and shows the gate in youth mode, and reloads page 1 when it ends', async () => {
    storePage(0)
    const page = vi.spyOn(publicProviderRepository, 'page').mockResolvedValue({ rows: [readPublicProvider(row(1))], total: 1 })
    const pane = mount(MastersPane, { attachTo: document.body, global, slots: { 'youth-gate': (gate: { title: string }) => h('strong', gate.title) } })
    await flushPromises()
    await pane.find('[aria-label="服务类型"] button:nth-child(3)').trigger('click')
    await flushPromises()
    expect(page).toHaveBeenLastCalledWith(expect.objectContaining({ serviceType: 'COACHING' }))
    youth.restricted.value = true
    await flushPromises()
    expect(pane.find('[data-testid="masters-youth-gate"]').text()).toContain('青少年模式下暂不开放此功能')
    expect(pane.find('.masters-filter').exists()).toBe(false)
    expect(pane.find('[data-testid="masters-search"]').attributes('readonly')).toBeDefined()
    const calls = page.mock.calls.length
    youth.restricted.value = false
    await flushPromises()
    expect(page).toHaveBeenCalledTimes(calls + 1)
    expect(page).toHaveBeenLastCalledWith(expect.objectContaining({ serviceType: '', pageNum: 1 }))
    pane.unmount()
  })

  it('reloads quietly on return only once the last load is 30 s old', async () => {
    storePage(0)
    const page = vi.spyOn(publicProviderRepository, 'page').mockResolvedValue({ rows: [readPublicProvider(row(1))], total: 1 })
    const pane = mount(MastersPane, { props: { active: true }, attachTo: document.body, global })
    await flushPromises()
    await pane.setProps({ active: false })
    vi.advanceTimersByTime(10_000)
    await pane.setProps({ active: true })
    await flushPromises()
    expect(page).not.toHaveBeenCalled()
    await pane.setProps({ active: false })
    vi.advanceTimersByTime(25_000)
    await pane.setProps({ active: true })
    await flushPromises()
    expect(page).toHaveBeenCalledTimes(1)
    pane.unmount()
  })
})

describe('the grid while the pane grows', () => {
  // A layout the test sets: the pane's size and the head's height, and the resize callbacks it fires.
  const layout = { width: 1200, height: 500, head: 200 }
  const resized: (() => void)[] = []

  beforeEach(() => {
    resized.length = 0
    Object.assign(layout, { width: 1200, height: 500, head: 200 })
    const inPane = (element: Element, name: string) => element.classList.contains(name)
    vi.spyOn(HTMLElement.prototype, 'clientHeight', 'get').mockImplementation(function (this: HTMLElement) {
      return inPane(this, 'masters') ? layout.height : 0
    })
    vi.spyOn(HTMLElement.prototype, 'clientWidth', 'get').mockImplementation(function (this: HTMLElement) {
      return inPane(this, 'masters') ? layout.width : 0
    })
    vi.spyOn(HTMLElement.prototype, 'offsetHeight', 'get').mockImplementation(function (this: HTMLElement) {
      return inPane(this, 'masters__head') ? layout.head : 0
    })
    vi.stubGlobal(
      'ResizeObserver',
      class {
        constructor(private readonly callback: ResizeObserverCallback) {
          resized.push(() => this.callback([], this as unknown as ResizeObserver))
        }
        observe(): void {}
        unobserve(): void {}
        disconnect(): void {}
      },
    )
  })

  afterEach(() => {
    vi.unstubAllGlobals()
    vi.restoreAllMocks()
  })

  it('fills a pane grown from the sign-in size with cards, before any scroll', async () => {
    storePage(0, 30)
    vi.spyOn(publicProviderRepository, 'page').mockResolvedValue({ rows: Array.from({ length: 30 }, (_, i) => readPublicProvider(row(i + 1))), total: 30 })
    const pane = mount(MastersPane, { attachTo: document.body, global })
    await flushPromises()
    const cards = () => pane.findAll('[data-testid="provider-card"]').length
    // 500 px with a 200 px head: one line of five.
    expect(cards()).toBe(5)
    layout.height = 1400
    for (const fire of resized) fire()
    await flushPromises()
    // 1200 px below the head take four lines of at least 300 px.
    expect(cards()).toBe(20)
    pane.unmount()
  })
})

describe('widgets', () => {
  it.each([
    [100, false],
    [150, true],
  ])('the ranking popover after resting %i ms: open %s', async (rest, open) => {
    vi.spyOn(publicProviderRepository, 'rank').mockResolvedValue([])
    const hover = mount(MastersRankHover, { attachTo: document.body })
    await hover.trigger('mouseenter')
    vi.advanceTimersByTime(rest)
    await hover.trigger('mouseleave')
    await flushPromises()
    const popover = hover.find('[role="dialog"]')
    expect(popover.exists() && popover.isVisible()).toBe(open)
    hover.unmount()
  })

  it('a ticker with one record never rotates', async () => {
    const record = { id: '1', maskedUsername: 'a**', reasonLabel: '诈骗', scope: 'ACCOUNT', banDurationCode: 'forever' } as BlackroomRecord
    vi.mocked(reportRepository.blackroom).mockResolvedValue([record])
    const ticker = mount(MastersBlackroomTicker, { attachTo: document.body, global })
    await flushPromises()
    const first = ticker.text()
    vi.advanceTimersByTime(20_000)
    await flushPromises()
    expect(ticker.text()).toBe(first)
    ticker.unmount()
  })

  it('the banner pauses while hovered', async () => {
    const banner = mount(MastersBannerCarousel, { attachTo: document.body })
    await banner.trigger('mouseenter')
    vi.advanceTimersByTime(10_000)
    expect(banner.vm.index).toBe(0)
    await banner.trigger('mouseleave')
    vi.advanceTimersByTime(4200)
    expect(banner.vm.index).toBe(1)
    banner.unmount()
  })

  // Which slide is on show, fading in, and beneath it after the ticks and dot clicks of each row: the slide
  // replaced stays beneath the one on show until the next change, the third is not drawn.
  it.each([
    ['at first', [], { on: '平台保障', entering: null, under: null }],
    ['after a tick', [4200], { on: '实力认证', entering: '实力认证', under: '平台保障' }],
    ['after two ticks', [4200, 4200], { on: '连麦开黑', entering: '连麦开黑', under: '实力认证' }],
    ['after wrapping', [4200, 4200, 4200], { on: '平台保障', entering: '平台保障', under: '连麦开黑' }],
    ['after a dot back to the slide beneath', [4200, '平台保障'], { on: '平台保障', entering: '平台保障', under: '实力认证' }],
    ['after the dot of the slide on show', [4200, '实力认证'], { on: '实力认证', entering: '实力认证', under: '平台保障' }],
  ] as const)('banner slides %s', async (_label, steps, expected) => {
    const banner = mount(MastersBannerCarousel, { attachTo: document.body })
    for (const step of steps) {
      if (typeof step === 'number') vi.advanceTimersByTime(step)
      else await banner.find(`.banner__dots [aria-label="${step}"]`).trigger('click')
    }
    await banner.vm.$nextTick()
    const tagOf = (selector: string) => banner.element.querySelector(`${selector} .banner__tag`)?.textContent ?? null
    expect({ on: tagOf('.banner__slide--on'), entering: tagOf('.banner__slide--entering'), under: tagOf('.banner__slide--under') }).toEqual(expected)
    expect(banner.findAll('.banner__slide--on, .banner__slide--under')).toHaveLength(expected.under ? 2 : 1)
    banner.unmount()
  })

  // The entering slide's opacity at each moment after a tick: four steps 50 ms apart, the first with the
  // change, then opaque with no opacity of its own; with reduced motion opaque at once.
  it.each([
    ['as usual', false, ['0.25', '0.5', '0.75', '', '']],
    ['with reduced motion', true, ['', '', '', '', '']],
  ] as const)('the banner fades a slide in %s', async (_label, reduced, opacities) => {
    vi.stubGlobal('matchMedia', (query: string) => ({ matches: reduced && query === '(prefers-reduced-motion: reduce)' }))
    const banner = mount(MastersBannerCarousel, { attachTo: document.body })
    vi.advanceTimersByTime(4200)
    const seen: string[] = []
    for (let step = 0; step < opacities.length; step++) {
      await banner.vm.$nextTick()
      seen.push((banner.element.querySelector('.banner__slide--on') as HTMLElement).style.opacity)
      vi.advanceTimersByTime(50)
    }
    expect(seen).toEqual(opacities)
    banner.unmount()
  })
})

describe('provider page', () => {
  it('flips a failed favourite back and shows the error', async () => {
    vi.spyOn(publicProviderRepository, 'publicProvider').mockResolvedValue(readPublicProvider({ publicUserId: 'P1', displayName: '甲', imUserId: 'im-p1' }))
    vi.spyOn(gameCatalogService, 'catalogMap').mockResolvedValue(new Map())
    vi.spyOn(publicProviderRepository, 'publicReviews').mockResolvedValue({ rows: [], total: 0 })
    vi.spyOn(publicProviderRepository, 'orderPolicy').mockRejectedValue(new Error('x'))
    let fail: (error: Error) => void = () => {}
    vi.spyOn(publicProviderRepository, 'setFavorite').mockImplementation(() => new Promise((_resolve, reject) => (fail = reject)))
    const error = vi.spyOn(toast, 'error')
    const view = mount(ProviderProfileView, { props: { publicUserId: 'P1', fetchMoments: async () => ({ rows: [], total: 0 }) }, attachTo: document.body })
    await flushPromises()
    const button = view.find('[data-testid="provider-favorite"]')
    await button.trigger('click')
    expect(button.text()).toContain('取消收藏')
    fail(new Error('收藏大神失败'))
    await flushPromises()
    expect(button.text()).toContain('收藏')
    expect(button.text()).not.toContain('取消')
    expect(error).toHaveBeenCalledWith('收藏大神失败')
    view.unmount()
  })
})
