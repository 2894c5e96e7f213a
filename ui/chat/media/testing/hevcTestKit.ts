// A stand-in for the H.265 player kit, for tests: it offers the kit's operations and callbacks, draws a
// plain frame on a canvas inside its host element and reports whatever the test tells it to.
import type { HevcKitFactory, HevcKitPlayer, HevcPlayerConfig } from '../hevcSupport'

export interface TestKitPlayer extends HevcKitPlayer {
  calls: string[]
  config: HevcPlayerConfig | null
  volume: number
  /** Fires the probe and the first picture, as a kit does once the file is readable. */
  show(info?: { w: number; h: number; duration: number }): void
  /** Reports playback at this time. */
  time(seconds: number): void
  finished(): void
  fatal(): void
  released: boolean
}

export function createHevcTestKit(options: { autoShow?: { w: number; h: number; duration: number } | null; buildFails?: boolean } = {}) {
  const players: TestKitPlayer[] = []
  const factory: HevcKitFactory = () => {
    const player: TestKitPlayer = {
      calls: [],
      config: null,
      volume: 1,
      released: false,
      build(config) {
        player.calls.push('build')
        player.config = config
        if (options.buildFails) return false
        const host = document.getElementById(config.player_id)
        const canvas = document.createElement('canvas')
        canvas.width = config.width
        canvas.height = config.height
        host?.appendChild(canvas)
        return true
      },
      load_media(url) {
        player.calls.push(`load ${url}`)
        if (options.autoShow !== null) queueMicrotask(() => player.show(options.autoShow ?? { w: 640, h: 360, duration: 10 }))
        return true
      },
      play: () => player.calls.push('play'),
      pause: () => player.calls.push('pause'),
      seek: (seconds) => player.calls.push(`seek ${seconds}`),
      set_voice: (volume) => {
        player.volume = volume
        player.calls.push(`voice ${volume}`)
      },
      resize: (width, height) => player.calls.push(`resize ${width}x${height}`),
      release: () => {
        player.released = true
        player.calls.push('release')
      },
      notify_user_gesture: () => player.calls.push('gesture'),
      show(info = { w: 640, h: 360, duration: 10 }) {
        player.video_probe_callback?.(info)
        player.on_ready_show_done_callback?.()
      },
      time: (seconds) => player.on_play_time?.(seconds),
      finished: () => player.on_play_finished?.(),
      fatal: () => player.on_error_callback?.({ fatal: true }),
    }
    players.push(player)
    return player
  }
  return { factory, players }
}
