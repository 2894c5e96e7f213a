// The playback of one H.265 video through the software player kit: building the kit's player in a host
// element, following its progress, rebuilding a playback that stalls, noticing the end (the kit does not
// always report it), seeking, and fitting the picture to the host. The player component adds the controls.

import { computed, nextTick, ref, type Ref } from 'vue'
import { buildHevcPlayerConfig, HEVC_KIT_LOAD_FAILED, loadHevcKit, type HevcKitPlayer } from './hevcSupport'

const STALL_MS = 2_500
const STALL_RESTARTS = 2
const STALL_RESET_PROGRESS_S = 2
const END_TOLERANCE_S = 0.5
const END_QUIET_MS = 1_200

export interface HevcPlaybackOptions {
  /** The element the kit draws its canvas into. */
  host: Ref<HTMLDivElement | null>
  hostId: string
  src(): string
  autoplay(): boolean
  loop(): boolean
  fit(): 'contain' | 'cover'
  /** The volume to play at, 0 when muted. */
  volume(): number
  /** Whether the user drags the progress bar (the kit's time then does not move it). */
  dragging(): boolean
  onReady(info: { width: number; height: number; duration: number }): void
  onError(message: string): void
  /** Playback went from paused to playing. */
  onPlay(): void
  onPause(): void
  onEnded(): void
  /** Playback stopped, by the user or at the end: the controls show. */
  onStopped(): void
}

export function useHevcPlayback(options: HevcPlaybackOptions) {
  const { host } = options
  const loading = ref(true)
  const errorText = ref('')
  const ready = ref(false)
  const paused = ref(true)
  const ended = ref(false)
  const currentTime = ref(0)
  const duration = ref(Number.NaN)
  const pictureWidth = ref(0)
  const pictureHeight = ref(0)

  let player: HevcKitPlayer | null = null
  let token = 0
  let playIntent = options.autoplay()
  let lastProgressAt = 0
  let stallRestarts = 0
  let restartPosition: number | null = null
  let finishedOnce = false
  let watchdog: ReturnType<typeof setInterval> | null = null

  const knownDuration = computed(() => (Number.isFinite(duration.value) && duration.value > 0 ? duration.value : 0))

  function releasePlayer(): void {
    const current = player
    player = null
    ready.value = false
    if (!current) return
    try {
      current.release()
    } catch {
      // A kit that fails to release leaves nothing the page can clean further.
    }
  }

  function stopWatchdog(): void {
    if (watchdog) clearInterval(watchdog)
    watchdog = null
  }

  function startWatchdog(): void {
    stopWatchdog()
    watchdog = setInterval(checkProgress, 1_000)
  }

  function fail(message: string): void {
    loading.value = false
    errorText.value = message
    stopWatchdog()
    options.onError(message)
  }

  async function waitForHost(): Promise<HTMLDivElement | null> {
    for (let i = 0; i < 5 && !host.value; i++) await nextTick()
    return host.value
  }

  function hostSize(): { width: number; height: number } {
    const element = host.value
    return { width: element?.clientWidth || 1, height: element?.clientHeight || 1 }
  }

  function fittedSize(): { width: number; height: number } {
    const { width, height } = hostSize()
    if (!(pictureWidth.value > 0 && pictureHeight.value > 0)) return { width: Math.max(1, width), height: Math.max(1, height) }
    const ratios = [width / pictureWidth.value, height / pictureHeight.value]
    const scale = options.fit() === 'cover' ? Math.max(...ratios) : Math.min(...ratios)
    return { width: Math.max(1, Math.round(pictureWidth.value * scale)), height: Math.max(1, Math.round(pictureHeight.value * scale)) }
  }

  function applySize(): void {
    if (!player) return
    const { width, height } = fittedSize()
    try {
      player.resize(width, height)
    } catch {
      // A resize the kit refuses keeps the previous size.
    }
  }

  function applyVolume(): void {
    try {
      player?.set_voice(options.volume())
    } catch {
      // As above.
    }
  }

  async function start(resumeAt: number | null = null): Promise<void> {
    const mine = ++token
    releasePlayer()
    stopWatchdog()
    loading.value = true
    errorText.value = ''
    finishedOnce = false
    if (resumeAt === null) {
      currentTime.value = 0
      duration.value = Number.NaN
      pictureWidth.value = 0
      pictureHeight.value = 0
      stallRestarts = 0
      restartPosition = null
      ended.value = false
      paused.value = true
      playIntent = options.autoplay()
    }
    if (!options.src()) return
    let factory
    try {
      factory = await loadHevcKit()
    } catch (error) {
      if (mine === token) fail((error instanceof Error && error.message) || HEVC_KIT_LOAD_FAILED)
      return
    }
    const element = await waitForHost()
    if (mine !== token || !element) return
    let created: HevcKitPlayer
    try {
      created = factory()
    } catch {
      fail('视频播放失败')
      return
    }
    player = created
    const current = () => mine === token && player === created
    created.video_probe_callback = (info) => {
      if (!current()) return
      pictureWidth.value = Number(info?.w) || 0
      pictureHeight.value = Number(info?.h) || 0
      const seconds = Number(info?.duration)
      if (seconds > 0) duration.value = seconds
      applySize()
    }
    created.on_ready_show_done_callback = () => {
      if (!current()) return
      loading.value = false
      ready.value = true
      applyVolume()
      applySize()
      lastProgressAt = Date.now()
      startWatchdog()
      if (resumeAt !== null) {
        try {
          created.seek(resumeAt)
        } catch {
          // The rebuilt player starts from the beginning instead.
        }
        if (playIntent) resumePlayback()
        return
      }
      options.onReady({ width: pictureWidth.value, height: pictureHeight.value, duration: knownDuration.value })
      if (options.autoplay()) play()
    }
    created.on_error_callback = (error) => {
      if (!current() || error?.fatal === false) return
      fail('视频播放失败')
    }
    created.on_play_time = (seconds) => {
      if (!current() || options.dragging()) return
      const value = Number(seconds)
      if (!Number.isFinite(value)) return
      if (value !== currentTime.value) {
        currentTime.value = value
        lastProgressAt = Date.now()
      }
      if (restartPosition !== null && value - restartPosition >= STALL_RESET_PROGRESS_S) {
        stallRestarts = 0
        restartPosition = null
      }
    }
    created.on_play_finished = () => {
      if (current()) finish()
    }
    const { width, height } = hostSize()
    let built: unknown
    try {
      built = created.build(buildHevcPlayerConfig(options.hostId, width, height))
    } catch {
      built = false
    }
    if (!current()) return
    if (!built) {
      fail('视频播放失败')
      return
    }
    let loaded: unknown
    try {
      loaded = created.load_media(options.src())
    } catch {
      loaded = false
    }
    if (current() && loaded === false) fail('视频播放失败')
  }

  function resumePlayback(): void {
    if (!player || !ready.value) return
    try {
      player.notify_user_gesture?.()
      player.play()
    } catch {
      // The watchdog notices a playback that does not move.
    }
    lastProgressAt = Date.now()
    paused.value = false
  }

  function play(): Promise<void> {
    playIntent = true
    if (ended.value) {
      ended.value = false
      finishedOnce = false
      seek(0)
    }
    if (player && ready.value) {
      const wasPaused = paused.value
      resumePlayback()
      if (wasPaused) options.onPlay()
    }
    return Promise.resolve()
  }

  function pause(): void {
    playIntent = false
    if (player && ready.value) {
      try {
        player.pause()
      } catch {
        // As above.
      }
    }
    const wasPlaying = !paused.value
    paused.value = true
    options.onStopped()
    if (wasPlaying) options.onPause()
  }

  function seek(position: number): void {
    let target = Number(position) || 0
    target = Math.max(0, target)
    if (knownDuration.value) target = Math.min(target, Math.max(0, knownDuration.value - 0.05))
    currentTime.value = target
    lastProgressAt = Date.now()
    if (player && ready.value) {
      ended.value = false
      finishedOnce = false
      try {
        player.seek(target)
      } catch {
        // As above.
      }
    }
  }

  function finish(): void {
    if (finishedOnce) return
    finishedOnce = true
    if (options.loop() && playIntent) {
      finishedOnce = false
      seek(0)
      resumePlayback()
      return
    }
    ended.value = true
    if (knownDuration.value) currentTime.value = knownDuration.value
    const wasPlaying = !paused.value
    paused.value = true
    options.onStopped()
    if (wasPlaying) options.onPause()
    options.onEnded()
  }

  function checkProgress(): void {
    if (!ready.value || paused.value || ended.value) return
    const quiet = Date.now() - lastProgressAt
    if (knownDuration.value && knownDuration.value - currentTime.value <= END_TOLERANCE_S) {
      if (quiet >= END_QUIET_MS) finish()
      return
    }
    if (quiet >= STALL_MS && stallRestarts < STALL_RESTARTS) {
      stallRestarts += 1
      restartPosition = currentTime.value
      void start(currentTime.value)
    }
  }

  /** Stops everything: answers of the kit that arrive later are ignored. */
  function dispose(): void {
    token += 1
    stopWatchdog()
    releasePlayer()
  }

  return { loading, errorText, ready, paused, ended, currentTime, knownDuration, start, play, pause, seek, applySize, applyVolume, dispose }
}
