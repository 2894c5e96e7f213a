// What the sign-in window does with windows: the forgotten-password window and the agreement pages as
// child windows, the overlay that blocks clicks on the sign-in window while a child is open, and the exit
// routine that ends the application when the sign-in window is closed.
import { ApiPath } from '@/core/apiPath'
import { baseUrlManager } from '@/core/baseUrl'
import { detectRuntimePlatform } from '@/core/platform'
import { currentWindowLabel, invoke, isShellRuntime, processApi, windowApi } from '@/core/shell'

export const FORGOT_WINDOW_LABEL = 'modal-forgot-password'
export const FORGOT_WINDOW_SIZE = Object.freeze({ width: 380, height: 620 })
export const AGREEMENT_WINDOW_SIZE = Object.freeze({ width: 960, height: 720 })
/** The sign-in view's child windows open centred, focused and of a fixed size that only closes. */
const FIXED_CHILD_WINDOW = Object.freeze({ resizable: false, minimizable: false, maximizable: false, closable: true, center: true, visible: true, focus: true })
export const MAC_OVERLAY_ID = 'bv-policy-modal-overlay'
export const WINDOWS_OVERLAY_ID = 'bv-windows-login-child-overlay'
/** How often the sign-in window looks whether its child windows are still open. */
export const CHILD_WATCH_INTERVAL_MS = 400

export type AgreementKind = 'service' | 'privacy'

export const AGREEMENT_LABELS: Readonly<Record<AgreementKind, string>> = Object.freeze({
  service: 'modal-serviceAgreement',
  privacy: 'modal-privacyAgreement',
})

export function agreementTitle(kind: AgreementKind): string {
  return kind === 'privacy' ? '隐私政策' : '用户协议'
}

/** The agreement page on the API line (the page's own origin when none is chosen yet). */
export function agreementUrl(kind: AgreementKind, baseUrl: string = baseUrlManager.baseUrl, origin: string = typeof location !== 'undefined' ? location.origin : ''): string {
  const raw = kind === 'privacy' ? ApiPath.h5PrivacyPolicy : ApiPath.h5UserAgreement
  const path = raw.startsWith('/') ? raw : `/${raw}`
  return (baseUrl || origin).replace(/\/+$/, '') + path
}

/** The forgotten-password page: this page's address with the path and the popup flag. */
export function forgotPasswordUrl(href: string = typeof location !== 'undefined' ? location.href : 'app://localhost/'): string {
  const url = new URL(href)
  url.pathname = '/forgot-password'
  url.hash = ''
  url.searchParams.set('forgotPopup', '1')
  return url.toString()
}

async function quietly(step: () => Promise<unknown>): Promise<void> {
  try {
    await step()
  } catch {
    // Window operations of the sign-in window tolerate failure.
  }
}

async function listWindows(): Promise<string[] | null> {
  try {
    return await invoke<string[]>('plugin:window|get_all_windows')
  } catch {
    return null
  }
}

/**
 * The click-blocking overlay. It counts the child windows it stands for, so that closing one child
 * while another is still open keeps the sign-in window blocked.
 */
export class ChildWindowOverlay {
  private open = new Set<string>()
  private watch: ReturnType<typeof setInterval> | null = null

  constructor(
    private readonly lister: () => Promise<string[] | null> = listWindows,
    private readonly onChildGone: (label: string) => void = () => {},
  ) {}

  private overlayId(): string {
    return detectRuntimePlatform() === 'windows' ? WINDOWS_OVERLAY_ID : MAC_OVERLAY_ID
  }

  private putUp(): void {
    const id = this.overlayId()
    if (document.getElementById(id)) return
    const el = document.createElement('div')
    el.id = id
    const windows = id === WINDOWS_OVERLAY_ID
    Object.assign(el.style, {
      position: 'fixed',
      inset: '0',
      zIndex: windows ? '9998' : '9999',
      background: windows ? 'rgba(15, 23, 42, 0.08)' : 'transparent',
      pointerEvents: 'auto',
      cursor: 'not-allowed',
      userSelect: 'none',
    })
    document.body.appendChild(el)
  }

  private takeDown(): void {
    for (const id of [MAC_OVERLAY_ID, WINDOWS_OVERLAY_ID]) document.getElementById(id)?.remove()
  }

  get openChildren(): string[] {
    return [...this.open]
  }

  add(label: string): void {
    this.open.add(label)
    this.putUp()
    if (this.watch === null) this.watch = setInterval(() => void this.check(), CHILD_WATCH_INTERVAL_MS)
  }

  /** A child went away (closed, destroyed or failed to open). */
  remove(label: string): void {
    if (!this.open.delete(label)) return
    this.onChildGone(label)
    if (this.open.size === 0) {
      this.takeDown()
      this.stopWatch()
    }
  }

  async check(): Promise<void> {
    if (this.open.size === 0) return
    const labels = await this.lister()
    if (!labels) return
    for (const label of [...this.open]) if (!labels.includes(label)) this.remove(label)
  }

  private stopWatch(): void {
    if (this.watch !== null) clearInterval(this.watch)
    this.watch = null
  }

  dispose(): void {
    this.open.clear()
    this.stopWatch()
    this.takeDown()
  }
}

/** Brings the sign-in window back after a child window went away (Windows only). */
export async function restoreLoginWindow(): Promise<void> {
  if (detectRuntimePlatform() !== 'windows') return
  const win = windowApi(currentWindowLabel())
  await quietly(() => win.show())
  await quietly(() => win.unminimize())
  await quietly(() => win.setFocus())
}

export async function openForgotPasswordWindow(overlay: ChildWindowOverlay): Promise<void> {
  try {
    const windows = detectRuntimePlatform() === 'windows'
    const existing = await listWindows()
    if (existing?.includes(FORGOT_WINDOW_LABEL)) {
      overlay.add(FORGOT_WINDOW_LABEL)
      const win = windowApi(FORGOT_WINDOW_LABEL)
      await quietly(() => win.setResizable(false))
      await quietly(() => win.setSize({ ...FORGOT_WINDOW_SIZE }))
      await quietly(() => win.setMinSize({ ...FORGOT_WINDOW_SIZE }))
      await quietly(() => win.show())
      await quietly(() => win.setFocus())
      return
    }
    overlay.add(FORGOT_WINDOW_LABEL)
    const options: Record<string, unknown> = {
      url: forgotPasswordUrl(),
      title: 'Orvane 忘记密码',
      width: FORGOT_WINDOW_SIZE.width,
      height: FORGOT_WINDOW_SIZE.height,
      minWidth: FORGOT_WINDOW_SIZE.width,
      minHeight: FORGOT_WINDOW_SIZE.height,
      ...FIXED_CHILD_WINDOW,
      backgroundColor: '#F8FAFC',
      decorations: !windows,
    }
    if (windows) options.transparent = false
    else Object.assign(options, { titleBarStyle: 'Overlay', hiddenTitle: true })
    try {
      await invoke('plugin:webview|create_webview_window', { label: FORGOT_WINDOW_LABEL, options })
    } catch {
      overlay.remove(FORGOT_WINDOW_LABEL)
    }
  } catch {
    // Nothing more to do: the sign-in window stays usable.
  }
}

export function openInSystemBrowser(url: string): void {
  try {
    window.open(url, '_blank', 'noopener,noreferrer')
  } catch {
    // No browsing context to fall back to.
  }
}

/** Desktop: opens (or focuses) the agreement window; an agreement that cannot be shown goes to the browser. */
export async function openAgreementWindow(kind: AgreementKind, overlay: ChildWindowOverlay): Promise<void> {
  const label = AGREEMENT_LABELS[kind]
  const url = agreementUrl(kind)
  try {
    const existing = await listWindows()
    if (existing?.includes(label)) {
      overlay.add(label)
      await quietly(() => windowApi(label).show())
      await quietly(() => windowApi(label).setFocus())
      return
    }
    overlay.add(label)
    try {
      // A remote page: the host gives it no bridge.
      await invoke('plugin:webview|create_webview_window', {
        label,
        options: {
          url,
          title: `Orvane ${agreementTitle(kind)}`,
          width: AGREEMENT_WINDOW_SIZE.width,
          height: AGREEMENT_WINDOW_SIZE.height,
          ...FIXED_CHILD_WINDOW,
          parent: currentWindowLabel(),
        },
      })
    } catch {
      overlay.remove(label)
      openInSystemBrowser(url)
      return
    }
    await quietly(() => windowApi(label).show())
    await quietly(() => windowApi(label).setFocus())
  } catch {
    openInSystemBrowser(url)
  }
}

// ---- Closing the sign-in window ends the application ----

let exiting = false

export async function runExitRoutine(): Promise<void> {
  if (exiting) return
  exiting = true
  try {
    await processApi.exit(0)
  } catch {
    await quietly(() => windowApi(currentWindowLabel()).close())
    exiting = false
  }
}

export function isExiting(): boolean {
  return exiting
}

export function resetExitRoutineForTests(): void {
  exiting = false
}

/**
 * Makes a close of the sign-in window end the application. The host does the rest: with the close
 * behaviour "exit" it lets the main window's close go through and then ends the process, child windows
 * (forgotten password, agreements) included.
 */
export function takeOverWindowClose(): void {
  if (!isShellRuntime()) return
  if (detectRuntimePlatform() === 'macos') void invoke('set_main_window_close_behavior', { behavior: 'exit' }).catch(() => {})
}

/** Escape on Windows closes the first open child window, else ends the application. */
export async function handleWindowsEscape(): Promise<void> {
  const labels = await listWindows()
  if (labels) {
    for (const label of [FORGOT_WINDOW_LABEL, AGREEMENT_LABELS.privacy, AGREEMENT_LABELS.service]) {
      if (labels.includes(label)) {
        await quietly(() => windowApi(label).close())
        return
      }
    }
  }
  await runExitRoutine()
}
