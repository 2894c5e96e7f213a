import { flushPromises, mount, type VueWrapper } from '@vue/test-utils'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { mapShortVideo, type ShortVideo } from './starShowRules'

const fetchNext = vi.fn<(index: number) => Promise<ShortVideo>>()
const favorite = vi.fn<(item: ShortVideo) => Promise<void>>()
const unfavorite = vi.fn<(id: string) => Promise<void>>()
const toastSuccess = vi.fn()
const toastError = vi.fn()

vi.mock('./shortVideoRepository', () => ({
  shortVideoRepository: { fetchNext: (i: number) => fetchNext(i), favorite: (item: ShortVideo) => favorite(item), unfavorite: (id: string) => unfavorite(id) },
}))
vi.mock('@/core/toast', () => ({ toast: { success: (t: string) => toastSuccess(t), error: (t: string) => toastError(t), info: vi.fn(), warning: vi.fn() } }))
vi.mock('@/chat/media/hevcSupport', () => ({
  canPlayHevcNatively: () => true,
  needsHevcFallback: async () => false,
  probeVideoCodec: async () => 'avc',
}))

const { default: StarShowFeed } = await import('./StarShowFeed.vue')
const { resetStarShowSoundForTests, starShowSound } = await import('./starShowSound')

let playImpl: (video: HTMLVideoElement) => Promise<void>

function serve(ids: string[]): void {
  fetchNext.mockImplementation(async (index) => mapShortVideo({ id: ids[index % ids.length] ?? `${index + 1}`, videoUrl: `https://v.test/${index}.mp4`, title: `第 ${index} 个` }, index))
}

/** Lets every video that exists report its metadata, as a loaded file would. */
async function loadVideos(wrapper: VueWrapper): Promise<void> {
  for (let round = 0; round < 3; round++) {
    for (const video of wrapper.findAll('video')) video.element.dispatchEvent(new Event('loadedmetadata'))
    await flushPromises()
    await vi.advanceTimersByTimeAsync(0)
  }
}

async function pressDown(times: number, gapMs: number): Promise<void> {
  for (let i = 0; i < times; i++) {
    window.dispatchEvent(new KeyboardEvent('keydown', { key: 'ArrowDown', bubbles: true }))
    await vi.advanceTimersByTimeAsync(gapMs)
  }
}

const currentId = (wrapper: VueWrapper) => wrapper.get('[data-testid="star-show-current"]').attributes('data-item-id')

beforeEach(() => {
  vi.useFakeTimers()
  resetStarShowSoundForTests()
  fetchNext.mockReset()
  favorite.mockReset().mockResolvedValue()
  unfavorite.mockReset().mockResolvedValue()
  toastSuccess.mockReset()
  toastError.mockReset()
  playImpl = async () => {}
  Object.defineProperty(HTMLMediaElement.prototype, 'play', { configurable: true, value: function (this: HTMLVideoElement) { return playImpl(this) } })
  Object.defineProperty(HTMLMediaElement.prototype, 'pause', { configurable: true, value: function () {} })
})

afterEach(() => {
  vi.useRealTimers()
  document.body.innerHTML = ''
})

describe('StarShowFeed', () => {
  it('fills three items, and five ArrowDown presses within 200 ms move once', async () => {
    serve(['11', '12', '13', '14', '15', '16'])
    const wrapper = mount(StarShowFeed, { props: { active: true }, attachTo: document.body })
    await loadVideos(wrapper)
    expect(fetchNext.mock.calls.map(([i]) => i)).toEqual([0, 1, 2])
    expect(currentId(wrapper)).toBe('sv-11-0')
    await pressDown(5, 40)
    await loadVideos(wrapper)
    expect(currentId(wrapper)).toBe('sv-12-1')
    await vi.advanceTimersByTimeAsync(300)
    await pressDown(1, 0)
    expect(currentId(wrapper)).toBe('sv-13-2')
    wrapper.unmount()
  })

  it('never keeps more than three players while walking down the feed', async () => {
    serve(['1', '2', '3', '4', '5', '6', '7', '8'])
    const wrapper = mount(StarShowFeed, { props: { active: true }, attachTo: document.body })
    await loadVideos(wrapper)
    const counts: number[] = []
    for (let step = 0; step < 6; step++) {
      await wrapper.get('[data-testid="star-show-next"]').trigger('click')
      await loadVideos(wrapper)
      // The next one is prepared 1.2 s after the current one plays.
      wrapper.findAll('video').forEach((video) => video.element.dispatchEvent(new Event('playing')))
      await vi.advanceTimersByTimeAsync(1300)
      await loadVideos(wrapper)
      counts.push(wrapper.findAll('video').length)
    }
    expect(Math.max(...counts)).toBe(3)
    expect(currentId(wrapper)).toBe('sv-7-6')
    wrapper.unmount()
  })

  it('disables the heart of an item without an integer id and favourites the others with the toast', async () => {
    serve(['x-1', '21', '22'])
    const wrapper = mount(StarShowFeed, { props: { active: true }, attachTo: document.body })
    await loadVideos(wrapper)
    const heartOf = () => wrapper.get('[data-testid="star-show-current"] [data-testid="star-show-heart"]')
    expect(heartOf().attributes('disabled')).toBeDefined()
    await wrapper.get('[data-testid="star-show-next"]').trigger('click')
    await loadVideos(wrapper)
    await heartOf().trigger('click')
    await flushPromises()
    expect(favorite).toHaveBeenCalledTimes(1)
    expect(toastSuccess).toHaveBeenCalledWith('已收藏，可在 收藏 → 星秀 查看')
    expect(heartOf().attributes('aria-pressed')).toBe('true')
    wrapper.unmount()
  })

  it('restores the heart and says so when the favourite fails', async () => {
    serve(['31', '32', '33'])
    favorite.mockRejectedValue(new Error(''))
    const wrapper = mount(StarShowFeed, { props: { active: true }, attachTo: document.body })
    await loadVideos(wrapper)
    await wrapper.get('[data-testid="star-show-current"] [data-testid="star-show-heart"]').trigger('click')
    await flushPromises()
    expect(toastError).toHaveBeenCalledWith('收藏星秀失败')
    expect(wrapper.get('[data-testid="star-show-current"] [data-testid="star-show-heart"]').attributes('aria-pressed')).toBe('false')
    wrapper.unmount()
  })

  it('mutes the star show for every feed and plays again when sound is refused', async () => {
    serve(['41', '42', '43'])
    const tries: boolean[] = []
    playImpl = async (video) => {
      tries.push(video.muted)
      if (!video.muted) throw Object.assign(new Error('no gesture'), { name: 'NotAllowedError' })
    }
    const wrapper = mount(StarShowFeed, { props: { active: true }, attachTo: document.body })
    await loadVideos(wrapper)
    expect(tries).toEqual([false, true])
    expect(starShowSound.muted).toBe(true)
    wrapper.unmount()
    const again = mount(StarShowFeed, { props: { active: true }, attachTo: document.body })
    expect(again.get('[data-testid="star-show-mute"]').attributes('title')).toBe('取消静音')
    again.unmount()
  })

  it('drops a video that is not ready within 2 s and moves on to a new one', async () => {
    serve(['51', '52', '53', '54'])
    const wrapper = mount(StarShowFeed, { props: { active: true }, attachTo: document.body })
    await flushPromises()
    await vi.advanceTimersByTimeAsync(2100)
    await loadVideos(wrapper)
    expect(currentId(wrapper)).toBe('sv-52-1')
    wrapper.unmount()
  })

  it('plays the following video when the one the feed moved onto misses its 2 s while it was being preloaded', async () => {
    serve(['61', '62', '63', '64', '65'])
    const wrapper = mount(StarShowFeed, { props: { active: true }, attachTo: document.body })
    await loadVideos(wrapper)
    wrapper.get('[data-testid="star-show-current"] video').element.dispatchEvent(new Event('playing'))
    // 62 is being preloaded (its video exists and has not loaded) when the user moves onto it.
    await vi.advanceTimersByTimeAsync(1300)
    expect(wrapper.find('[data-item-id="sv-62-1"] video').exists()).toBe(true)
    await wrapper.get('[data-testid="star-show-next"]').trigger('click')
    await vi.advanceTimersByTimeAsync(2100)
    expect(currentId(wrapper)).toBe('sv-63-2')
    await loadVideos(wrapper)
    expect(wrapper.get('[data-testid="star-show-current"]').attributes('data-ready')).toBe('true')
    wrapper.unmount()
  })

  it('shows the server message with a reload button when nothing came', async () => {
    fetchNext.mockRejectedValue(new Error('暂无短视频资源'))
    const wrapper = mount(StarShowFeed, { props: { active: true }, attachTo: document.body })
    await flushPromises()
    await vi.advanceTimersByTimeAsync(0)
    await flushPromises()
    expect(fetchNext).toHaveBeenCalledTimes(3)
    expect(wrapper.get('[data-testid="star-show-error"]').text()).toBe('暂无短视频资源')
    expect(wrapper.text()).toContain('重新加载')
    wrapper.unmount()
  })
})
