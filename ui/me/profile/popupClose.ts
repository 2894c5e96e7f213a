// How a profile popup view closes: its own window on the desktop, `close` as a web modal, the start
// page as a plain browser page.
import { isShellRuntime } from '@/core/shell'
import { closeCurrentDesktopPopup } from '@/core/windowKinds'

export function closeProfilePopup(webModal: boolean, emitClose: () => void): void {
  if (isShellRuntime() && !webModal) {
    void closeCurrentDesktopPopup()
    return
  }
  if (webModal) emitClose()
  else window.location.assign('/')
}
