// The star show's players, one per item at most: created on demand, ready once the video knows its size
// (or the software player its first frame), dropped when the item is too far from the current one. A
// video the web view cannot decode as H.265 goes to the software player, which gets longer to start
// and is kept only for the current item.
import { reactive } from 'vue'
import { FALLBACK_READY_TIMEOUT_MS, keptPlayerIds, READY_TIMEOUT_MS, type ShortVideo } from './starShowRules'
import { starShowSound } from './starShowSound'

/** What the feed needs of a player: the native element and the software player's handle both have it. */
export interface MediaHandle {
  play(): Promise<void> | void
  pause(): void
  currentTime: number
  readonly duration: number
  readonly paused: boolean
  muted: boolean
  volume: number
}

interface Pending {
  promise: Promise<void>
  resolve: () => void
  reject: (error: Error) => void
  timer: ReturnType<typeof setTimeout>
}

export interface PlayerState {
  ready: boolean
  landscape: boolean
  software: boolean
  playing: boolean
  pending: Pending | null
}

/** How the web view stands to H.265; the chat area's media support answers it. */
export interface HevcSupport {
  /** Whether the file needs the software player before any attempt. */
  needsFallback: (url: string) => Promise<boolean>
  canPlayNatively: () => boolean
  probeCodec: (url: string) => Promise<string>
}

const LOAD_FAILED = '视频加载失败'

export function useStarShowPlayers(options: { hevc: HevcSupport; generation: () => number }) {
  const { hevc } = options
  const players = reactive(new Map<string, PlayerState>())
  const elements = new Map<string, MediaHandle>()
  const frames = new Map<string, () => HTMLVideoElement | HTMLCanvasElement | null>()

  function settle(id: string, error?: Error): void {
    const state = players.get(id)
    const pending = state?.pending
    if (!state || !pending) return
    clearTimeout(pending.timer)
    state.pending = null
    if (error) pending.reject(error)
    else {
      state.ready = true
      pending.resolve()
    }
  }

  function armTimeout(id: string, ms: number): void {
    const pending = players.get(id)?.pending
    if (!pending) return
    clearTimeout(pending.timer)
    pending.timer = setTimeout(() => settle(id, new Error(LOAD_FAILED)), ms)
  }

  function destroy(id: string): void {
    const state = players.get(id)
    if (state?.pending) {
      clearTimeout(state.pending.timer)
      state.pending.reject(new Error(LOAD_FAILED))
      state.pending = null
    }
    const element = elements.get(id)
    try {
      element?.pause()
    } catch {
      // A player already torn down has nothing to pause.
    }
    elements.delete(id)
    frames.delete(id)
    players.delete(id)
  }

  function destroyAll(): void {
    for (const id of [...players.keys()]) destroy(id)
  }

  /** Makes sure the item has a player and waits until it can play; rejects when it cannot in time. */
  async function prepare(item: ShortVideo, toPlay: boolean): Promise<void> {
    const existing = players.get(item.id)
    if (existing) {
      if (existing.pending) await existing.pending.promise
      return
    }
    const gen = options.generation()
    const software = await hevc.needsFallback(item.url).catch(() => false)
    if (gen !== options.generation()) throw new Error(LOAD_FAILED)
    // The software player costs the most; a preload never creates one.
    if (software && !toPlay) return
    if (players.has(item.id)) return prepare(item, toPlay)
    let resolve!: () => void
    let reject!: (error: Error) => void
    const promise = new Promise<void>((res, rej) => {
      resolve = res
      reject = rej
    })
    promise.catch(() => {})
    const state: PlayerState = { ready: false, landscape: false, software, playing: false, pending: { promise, resolve, reject, timer: setTimeout(() => {}, 0) } }
    players.set(item.id, state)
    armTimeout(item.id, software ? FALLBACK_READY_TIMEOUT_MS : READY_TIMEOUT_MS)
    await promise
  }

  function bindVideo(item: ShortVideo, element: unknown): void {
    if (element instanceof HTMLVideoElement) {
      element.muted = starShowSound.muted
      element.volume = starShowSound.volume
      elements.set(item.id, element)
      frames.set(item.id, () => element)
    }
  }

  function bindSoftware(item: ShortVideo, component: unknown): void {
    const media = (component as { media?: MediaHandle & { frame?: HTMLCanvasElement | null } } | null)?.media
    if (!media) return
    elements.set(item.id, media)
    frames.set(item.id, () => media.frame ?? null)
  }

  async function onMetadata(item: ShortVideo, event: Event): Promise<void> {
    const element = event.target as HTMLVideoElement
    const state = players.get(item.id)
    if (!state || state.ready) return
    if (element.videoWidth === 0 && element.videoHeight === 0 && !hevc.canPlayNatively()) {
      // No picture: the web view may have opened an H.265 file it cannot decode. Hand it to the
      // software player, which gets the longer time to start.
      if ((await hevc.probeCodec(item.url)) === 'hevc' && players.get(item.id) === state) {
        element.removeAttribute('src')
        element.load()
        elements.delete(item.id)
        state.software = true
        armTimeout(item.id, FALLBACK_READY_TIMEOUT_MS)
        return
      }
    }
    state.landscape = element.videoWidth > element.videoHeight
    settle(item.id)
  }

  function onSoftwareReady(item: ShortVideo, info: { width: number; height: number }): void {
    const state = players.get(item.id)
    if (!state) return
    state.landscape = info.width > info.height
    settle(item.id)
  }

  function onMediaError(item: ShortVideo): void {
    if (players.get(item.id)?.pending) settle(item.id, new Error(LOAD_FAILED))
  }

  /** Keeps the players of the previous, current and next item; a software player only for the current. */
  function prune(ids: readonly string[], current: number): void {
    const kept = keptPlayerIds(ids, current)
    const currentId = ids[current]
    for (const [id, state] of [...players.entries()]) {
      if (!kept.has(id) || (state.software && id !== currentId)) destroy(id)
    }
  }

  return { players, elements, frames, prepare, destroy, destroyAll, prune, bindVideo, bindSoftware, onMetadata, onSoftwareReady, onMediaError }
}

/** Plays with the star show's sound; when the platform refuses sound without a user gesture, mutes the star show and plays again. */
export async function playElement(element: MediaHandle): Promise<void> {
  element.muted = starShowSound.muted
  element.volume = starShowSound.volume
  try {
    await element.play()
  } catch (error) {
    if ((error as { name?: string })?.name === 'NotAllowedError') {
      starShowSound.muted = true
      element.muted = true
      await Promise.resolve(element.play()).catch(() => {})
    }
  }
}
