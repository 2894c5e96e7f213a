import { flushPromises, mount } from '@vue/test-utils'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import HevcVideoPlayer from './HevcVideoPlayer.vue'
import { resetHevcSupportForTests } from './hevcSupport'
import { createHevcTestKit } from './testing/hevcTestKit'

type Kit = ReturnType<typeof createHevcTestKit>

function install(kit: Kit): void {
  ;(window as unknown as Record<string, unknown>).createHevcKitPlayer = kit.factory
}

async function settle(): Promise<void> {
  for (let i = 0; i < 4; i++) {
    await flushPromises()
    await vi.advanceTimersByTimeAsync(0)
  }
}

beforeEach(() => {
  vi.useFakeTimers()
  resetHevcSupportForTests(false)
})

afterEach(() => {
  vi.useRealTimers()
  delete (window as unknown as Record<string, unknown>).createHevcKitPlayer
})

describe('HevcVideoPlayer', () => {
  it('builds the kit in its own host, reports ready and plays when autoplay holds', async () => {
    const kit = createHevcTestKit()
    install(kit)
    const wrapper = mount(HevcVideoPlayer, { props: { src: 'http://h/v.mp4' }, attachTo: document.body })
    await settle()
    const player = kit.players[0]
    expect(player.config?.player_id).toMatch(/^hevc-host-\d+$/)
    expect(wrapper.find(`#${player.config!.player_id} canvas`).exists()).toBe(true)
    expect(player.calls).toContain('load http://h/v.mp4')
    expect(wrapper.emitted('ready')?.[0]).toEqual([{ width: 640, height: 360, duration: 10 }])
    expect(wrapper.emitted('play')).toHaveLength(1)
    expect(wrapper.emitted('playing')).toHaveLength(1)
    const media = (wrapper.vm as unknown as { media: { paused: boolean; readyState: number; duration: number; frame: HTMLCanvasElement | null } }).media
    expect(media.paused).toBe(false)
    expect(media.readyState).toBe(4)
    expect(media.duration).toBe(10)
    expect(media.frame?.tagName).toBe('CANVAS')
    wrapper.unmount()
    expect(player.released).toBe(true)
  })

  it('rebuilds a stalled playback at most twice, at the position it reached', async () => {
    const kit = createHevcTestKit()
    install(kit)
    const wrapper = mount(HevcVideoPlayer, { props: { src: 'http://h/v.mp4' }, attachTo: document.body })
    await settle()
    kit.players[0].time(3)
    for (let round = 0; round < 4; round++) {
      await vi.advanceTimersByTimeAsync(3_000)
      await settle()
    }
    expect(kit.players).toHaveLength(3)
    expect(kit.players[0].released && kit.players[1].released).toBe(true)
    expect(kit.players[1].calls).toContain('seek 3')
    expect(kit.players[2].calls).toContain('play')
    expect(wrapper.emitted('ready')).toHaveLength(1)
    wrapper.unmount()
  })

  it('lets progress of 2 s after a rebuild earn the restarts back', async () => {
    const kit = createHevcTestKit()
    install(kit)
    const wrapper = mount(HevcVideoPlayer, { props: { src: 'http://h/v.mp4' }, attachTo: document.body })
    await settle()
    kit.players[0].time(1)
    await vi.advanceTimersByTimeAsync(3_000)
    await settle()
    expect(kit.players).toHaveLength(2)
    kit.players[1].time(3.5)
    await vi.advanceTimersByTimeAsync(3_000)
    await settle()
    await vi.advanceTimersByTimeAsync(3_000)
    await settle()
    await vi.advanceTimersByTimeAsync(3_000)
    await settle()
    expect(kit.players).toHaveLength(4)
    wrapper.unmount()
  })

  it.each([
    ['the kit reports the end', (kit: Kit) => kit.players[0].finished()],
    ['playback rests within 0.5 s of the end', (kit: Kit) => kit.players[0].time(9.6)],
  ])('ends once when %s', async (_name, act) => {
    const kit = createHevcTestKit()
    install(kit)
    const wrapper = mount(HevcVideoPlayer, { props: { src: 'http://h/v.mp4' }, attachTo: document.body })
    await settle()
    act(kit)
    await vi.advanceTimersByTimeAsync(2_500)
    kit.players[0].finished()
    await settle()
    expect(wrapper.emitted('ended')).toHaveLength(1)
    expect(wrapper.emitted('pause')).toHaveLength(1)
    expect(kit.players).toHaveLength(1)
    wrapper.unmount()
  })

  it('mutes, unmutes to full volume from 0 and clamps the volume', async () => {
    const kit = createHevcTestKit()
    install(kit)
    const wrapper = mount(HevcVideoPlayer, { props: { src: 'http://h/v.mp4', controls: true, volume: 0.4 }, attachTo: document.body })
    await settle()
    const player = kit.players[0]
    expect(player.volume).toBe(0.4)
    await wrapper.get('button[aria-label="静音"]').trigger('click')
    expect(player.volume).toBe(0)
    await wrapper.get('button[aria-label="取消静音"]').trigger('click')
    expect(player.volume).toBe(0.4)
    const volume = wrapper.get('input[aria-label="音量"]')
    ;(volume.element as HTMLInputElement).value = '0'
    await volume.trigger('input')
    expect(player.volume).toBe(0)
    await wrapper.get('button[aria-label="取消静音"]').trigger('click')
    expect(player.volume).toBe(1)
    const media = (wrapper.vm as unknown as { media: { volume: number } }).media
    media.volume = 7
    await settle()
    expect(media.volume).toBe(1)
    wrapper.unmount()
  })

  it('toggles with Space (not on repeat, not while typing) and seeks 5 s with the arrows', async () => {
    const kit = createHevcTestKit()
    install(kit)
    const wrapper = mount(HevcVideoPlayer, { props: { src: 'http://h/v.mp4', controls: true }, attachTo: document.body })
    await settle()
    kit.players[0].time(4)
    window.dispatchEvent(new KeyboardEvent('keydown', { key: 'ArrowRight' }))
    expect(kit.players[0].calls).toContain('seek 9')
    window.dispatchEvent(new KeyboardEvent('keydown', { key: 'ArrowLeft' }))
    window.dispatchEvent(new KeyboardEvent('keydown', { key: 'ArrowLeft' }))
    expect(kit.players[0].calls.filter((call) => call.startsWith('seek')).at(-1)).toBe('seek 0')
    window.dispatchEvent(new KeyboardEvent('keydown', { key: ' ', repeat: true }))
    expect(wrapper.emitted('pause')).toBeUndefined()
    const input = document.createElement('input')
    document.body.appendChild(input)
    input.dispatchEvent(new KeyboardEvent('keydown', { key: ' ', bubbles: true }))
    expect(wrapper.emitted('pause')).toBeUndefined()
    window.dispatchEvent(new KeyboardEvent('keydown', { key: ' ' }))
    expect(wrapper.emitted('pause')).toHaveLength(1)
    input.remove()
    wrapper.unmount()
  })

  it('shows "视频解码组件加载失败" without a kit and "视频播放失败" on a fatal error', async () => {
    vi.spyOn(document.head, 'appendChild').mockImplementation((node) => {
      queueMicrotask(() => (node as HTMLScriptElement).onerror?.(new Event('error')))
      return node
    })
    const wrapper = mount(HevcVideoPlayer, { props: { src: 'http://h/v.mp4' }, attachTo: document.body })
    await settle()
    expect(wrapper.get('[role="alert"]').text()).toBe('视频解码组件加载失败')
    expect(wrapper.emitted('error')?.[0]).toEqual(['视频解码组件加载失败'])
    wrapper.unmount()
    vi.restoreAllMocks()

    const kit = createHevcTestKit()
    install(kit)
    const second = mount(HevcVideoPlayer, { props: { src: 'http://h/v.mp4' }, attachTo: document.body })
    await settle()
    kit.players[0].on_error_callback?.({ fatal: false })
    expect(second.find('[role="alert"]').exists()).toBe(false)
    kit.players[0].fatal()
    await settle()
    expect(second.get('[role="alert"]').text()).toBe('视频播放失败')
    second.unmount()
  })
})
