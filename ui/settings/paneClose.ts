// Closing the settings or about page: in its own desktop window the window itself closes; as a modal of
// the main window (or in a browser) the page tells its parent instead.
import { isShellRuntime, windowApi } from '@/core/shell'

export function closePane(popupMode: boolean, emitClose: () => void): void {
  // A window that refuses to close stays as it is; there is nothing more to do.
  if (popupMode && isShellRuntime()) void windowApi().close().catch(() => {})
  else emitClose()
}
