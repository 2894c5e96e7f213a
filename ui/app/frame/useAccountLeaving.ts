// Leaving the signed-in account: by logout, by switching to a remembered account or by adding one.
// Each first forgets what the account had (status subscriptions, the frame's state, the role stores and
// every per-account store, the dock badge and the tray count) and only then tells the root view, so
// the next account never sees the previous one's state.
import { ref } from 'vue'
import { authRepository } from '@/auth'
import { endStatusSubscriptions } from '@/chat'
import { resetForLeaving } from '@/core/accountResets'
import { invoke, isShellRuntime } from '@/core/shell'
import { toast } from '@/core/toast'
import { imService } from '@/im'

export interface AccountLeavingOptions {
  /** Forgets the frame's own state and every per-account store, the roles included. */
  forgetAccount(): void
  logout(): void
  switchAccount(id: string): void
  addAccount(): void
}

export function useAccountLeaving(options: AccountLeavingOptions) {
  const desktop = isShellRuntime()
  const leaving = ref(false)
  const switchOpen = ref(false)

  async function forgetForLeaving(): Promise<void> {
    await endStatusSubscriptions()
    options.forgetAccount()
    resetForLeaving()
    if (desktop) {
      await invoke('set_macos_dock_badge', { count: 0 }).catch(() => {})
      await invoke('set_main_tray_unread_count', { count: 0 }).catch(() => {})
    }
  }

  /** Signs out once however often it is asked; `withToast` says how the server took it. */
  async function logout(withToast: boolean): Promise<void> {
    if (leaving.value) return
    leaving.value = true
    await forgetForLeaving()
    const accepted = await authRepository.logout()
    await imService.logout()
    if (withToast) {
      if (accepted) toast.success('已退出登录')
      else toast.warning('本地已退出，服务端会话注销失败')
    }
    leaving.value = false
    options.logout()
  }

  async function switchTo(id: string): Promise<void> {
    switchOpen.value = false
    await forgetForLeaving()
    options.switchAccount(id)
  }

  async function addAccount(): Promise<void> {
    switchOpen.value = false
    await forgetForLeaving()
    options.addAccount()
  }

  return { switchOpen, logout, switchTo, addAccount }
}
