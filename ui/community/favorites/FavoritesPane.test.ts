// The message favourites pane against the stand-in's seeded favourites of demo 1.
import { flushPromises, mount, type VueWrapper } from '@vue/test-utils'
import { beforeEach, describe, expect, it, vi } from 'vitest'
import { useStandinForTests } from '../../../standin/testing'
import { storage, StorageKeys } from '@/core/storage'
import { resetToastsForTests, toast } from '@/core/toast'

vi.mock('@/im', () => ({ imService: { getUserProfiles: async () => [] } }))

const { default: FavoritesPane } = await import('./FavoritesPane.vue')

const lab = useStandinForTests()
const DEMO1 = '1790000000000000001'

async function settled(wrapper: VueWrapper, until: () => boolean): Promise<void> {
  for (let i = 0; i < 100 && !until(); i++) {
    await flushPromises()
    await new Promise((resolve) => setTimeout(resolve, 20))
  }
  await wrapper.vm.$nextTick()
}

const toasts = () => toast.state.items.map((item) => item.message)

beforeEach(async () => {
  await lab.control('reset')
  await lab.storeSession(DEMO1)
  storage.set(StorageKeys.activeUserId, DEMO1)
  resetToastsForTests()
})

describe('FavoritesPane', () => {
  it('refuses to open a video whose transfer failed, and shows why', async () => {
    const wrapper = mount(FavoritesPane, { attachTo: document.body })
    await settled(wrapper, () => wrapper.findAll('[data-testid="favorite-row"]').length === 8)
    const failed = wrapper.findAll('[data-testid="favorite-row"]').find((row) => row.text().includes('钢铁车道 回放'))!
    expect(failed.text()).toContain('转存失败')
    await failed.trigger('click')
    expect(wrapper.get('[data-testid="favorite-detail"]').text()).toContain('源文件已过期')
    await wrapper.get('[data-testid="favorite-open"]').trigger('click')
    expect(toasts()).toContain('内容转存失败，暂时无法打开')
    wrapper.unmount()
  })

  it('deleting an image lowers 图片 and 全部 and selects the next row', async () => {
    const wrapper = mount(FavoritesPane, { attachTo: document.body })
    await settled(wrapper, () => wrapper.get('[data-testid="favorites-filter-3"]').text() === '图片 2')
    expect(wrapper.get('[data-testid="favorites-filter-all"]').text()).toBe('全部 8')
    await wrapper.get('[data-testid="favorites-filter-3"]').trigger('click')
    await settled(wrapper, () => wrapper.findAll('[data-testid="favorite-row"]').length === 2)
    const first = wrapper.findAll('[data-testid="favorite-row"]')[0]
    const second = wrapper.findAll('[data-testid="favorite-row"]')[1].attributes('data-favorite-id')
    await first.get('button[aria-label="删除收藏"]').trigger('click')
    await settled(wrapper, () => wrapper.findAll('[data-testid="favorite-row"]').length === 1)
    expect(wrapper.get('[data-testid="favorites-filter-3"]').text()).toBe('图片 1')
    expect(wrapper.get('[data-testid="favorites-filter-all"]').text()).toBe('全部 7')
    expect(wrapper.get('.favorites__row--on').attributes('data-favorite-id')).toBe(second)
    expect(toasts()).toContain('已取消收藏')
    wrapper.unmount()
  })

  it('emits forward with the favourite from the row and the detail', async () => {
    const wrapper = mount(FavoritesPane, { attachTo: document.body })
    await settled(wrapper, () => wrapper.findAll('[data-testid="favorite-row"]').length === 8)
    await wrapper.findAll('[data-testid="favorite-row"]')[0].get('button[aria-label="转发收藏"]').trigger('click')
    const forwarded = wrapper.emitted('forward')?.[0]?.[0] as { elemType: number; textContent: string }
    expect(forwarded.elemType).toBe(7)
    wrapper.unmount()
  })
})
