// The pages that open as popup windows on the desktop (settings, about, profile editing, the avatar
// picker) show in a modal over the home frame in the browser; Escape closes the modal unless a layer
// above it (a dialog the modal opened) took the key first.
import { ref } from 'vue'
import { isShellRuntime } from '@/core/shell'
import { openDesktopPopup } from '@/core/windowKinds'

export type WebModal = 'settings' | 'about' | 'profileEdit' | 'avatarPicker'

export const WEB_MODAL_TITLES: Record<WebModal, string> = { settings: '设置', about: '关于我们', profileEdit: '编辑资料', avatarPicker: '修改头像' }

export function useWebModals() {
  const desktop = isShellRuntime()
  const webModal = ref<WebModal | null>(null)

  function openSettings(): void {
    if (desktop) void openDesktopPopup('settings')
    else webModal.value = 'settings'
  }

  function onEscape(event: KeyboardEvent): void {
    if (event.key !== 'Escape' || event.isComposing || event.defaultPrevented || !webModal.value) return
    webModal.value = null
  }

  /** Listens for Escape in the browser (no modal opens on the desktop); answers the release. */
  function listen(): () => void {
    if (desktop) return () => {}
    window.addEventListener('keydown', onEscape)
    return () => window.removeEventListener('keydown', onEscape)
  }

  return { webModal, openSettings, listen }
}
