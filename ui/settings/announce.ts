// A setting change goes first to this window as a DOM event, then to every window as a shell event
// with the same payload. A failed shell emit leaves the local change in place.
import { emit, isShellRuntime } from '@/core/shell'

export function announceSetting(name: string, detail: unknown): void {
  window.dispatchEvent(new CustomEvent(name, { detail }))
  if (!isShellRuntime()) return
  try {
    void emit(name, detail).catch(() => {})
  } catch {
    // See above.
  }
}
