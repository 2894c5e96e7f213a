// The resend countdown of the SMS-code buttons: a reactive number of seconds counted down to 0.
import { getCurrentScope, onScopeDispose, ref } from 'vue'

export const RESEND_SECONDS = 60

export function useCountdown() {
  const seconds = ref(0)
  let timer: ReturnType<typeof setTimeout> | null = null

  function stop(): void {
    if (timer !== null) clearTimeout(timer)
    timer = null
    seconds.value = 0
  }

  function tick(): void {
    timer = setTimeout(() => {
      seconds.value = Math.max(0, seconds.value - 1)
      if (seconds.value > 0) tick()
      else timer = null
    }, 1000)
  }

  function start(from: number = RESEND_SECONDS): void {
    if (timer !== null) clearTimeout(timer)
    seconds.value = from
    if (from > 0) tick()
  }

  if (getCurrentScope()) onScopeDispose(stop)
  return { seconds, start, stop }
}
