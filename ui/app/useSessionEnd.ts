// A session that ends without the user asking: the server refuses the token, or the chat service reports
// a sign-in elsewhere. The home view is covered by a mask with the reason until the user returns to sign-in.
import { onBeforeUnmount, ref } from 'vue'
import { IM_KICKED_EVENT, UNAUTHORIZED_EVENT } from '@/core/events'
import { KICKED_ELSEWHERE_REASON } from '@/im'
import type { RootRoute } from './useRootRoute'
import type { Splash } from './useSplash'

export function useSessionEnd(route: RootRoute, splash: Splash) {
  const mask = ref<{ shown: boolean; reason: string }>({ shown: false, reason: '' })
  const busy = ref(false)

  function showMask(reason: string): void {
    mask.value = { shown: true, reason }
  }

  function onImKicked(event: Event): void {
    const reason = ((event as CustomEvent<{ reason?: string }>).detail?.reason ?? '').trim()
    showMask(reason || KICKED_ELSEWHERE_REASON)
  }

  function onUnauthorized(): void {
    if (route.switching.value || busy.value || mask.value.shown || route.view.value !== 'home') return
    showMask('登录状态已失效，请重新登录')
  }

  async function relogin(): Promise<void> {
    if (busy.value) return
    busy.value = true
    mask.value = { shown: false, reason: '' }
    splash.show('当前会话已失效，正在返回登录页...')
    await route.endSession(320)
    busy.value = false
  }

  /** Starts listening; called once the main window's start-up has decided its first view. */
  function listen(): void {
    window.addEventListener(UNAUTHORIZED_EVENT, onUnauthorized)
    window.addEventListener(IM_KICKED_EVENT, onImKicked)
  }

  onBeforeUnmount(() => {
    window.removeEventListener(UNAUTHORIZED_EVENT, onUnauthorized)
    window.removeEventListener(IM_KICKED_EVENT, onImKicked)
  })

  return { mask, relogin, listen }
}
