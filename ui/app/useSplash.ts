// The start-up splash over the main window: its hint text, and the hand-over to a view after a
// minimum showing time with a short fade.
import { ref } from 'vue'
import { SPLASH_FADE_MS, SPLASH_MIN_MS } from '@/core/splash'

export const now = (): number => (typeof performance !== 'undefined' ? performance.now() : Date.now())
export const wait = (ms: number): Promise<void> => new Promise<void>((resolve) => setTimeout(resolve, Math.max(0, ms)))

export function useSplash(options: { initiallyShown: boolean }) {
  const hint = ref('正在启动...')
  const shown = ref(options.initiallyShown)
  const fading = ref(false)

  /** Shows the splash with a hint (it may already be up). */
  function show(text: string): void {
    hint.value = text
    shown.value = true
  }

  /** Waits out the splash's minimum time counted from `startedAt`, calls `reveal`, then fades the splash out. */
  async function handOver(reveal: () => void, startedAt: number, minMs = SPLASH_MIN_MS): Promise<void> {
    await wait(minMs - (now() - startedAt))
    reveal()
    fading.value = true
    await wait(SPLASH_FADE_MS)
    shown.value = false
    fading.value = false
  }

  return { hint, shown, fading, show, handOver }
}

export type Splash = ReturnType<typeof useSplash>
