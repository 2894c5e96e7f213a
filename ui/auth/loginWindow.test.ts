import { afterEach, describe, expect, it, vi } from 'vitest'
import { installFakeBridge, uninstallFakeBridge } from '@/core/shell/fake'
import { agreementUrl, ChildWindowOverlay, FORGOT_WINDOW_LABEL, forgotPasswordUrl, MAC_OVERLAY_ID, openForgotPasswordWindow } from './loginWindow'

afterEach(() => {
  uninstallFakeBridge()
  document.body.innerHTML = ''
  vi.useRealTimers()
})

describe('agreement and forgotten-password addresses', () => {
  it.each([
    ['http://127.0.0.1:18080/', 'service', 'http://127.0.0.1:18080/h5/page/user_agreement'],
    ['http://api.test', 'privacy', 'http://api.test/h5/page/privacy_policy'],
    ['', 'service', 'app://localhost/h5/page/user_agreement'],
  ] as const)('base %s, %s -> %s', (base, kind, url) => {
    expect(agreementUrl(kind, base, 'app://localhost')).toBe(url)
  })

  it('adds the popup flag and the path to the page address', () => {
    expect(forgotPasswordUrl('app://localhost/index.html?x=1#top')).toBe('app://localhost/forgot-password?x=1&forgotPopup=1')
  })
})

describe('the click-blocking overlay', () => {
  it('stays while any child window is open and goes with the last one', async () => {
    let open = ['main', 'modal-forgot-password', 'modal-privacyAgreement']
    const gone = vi.fn()
    const overlay = new ChildWindowOverlay(async () => open, gone)
    overlay.add('modal-forgot-password')
    overlay.add('modal-privacyAgreement')
    expect(document.querySelectorAll(`#${MAC_OVERLAY_ID}`)).toHaveLength(1)
    open = ['main', 'modal-privacyAgreement']
    await overlay.check()
    expect(gone).toHaveBeenCalledWith('modal-forgot-password')
    expect(document.getElementById(MAC_OVERLAY_ID)).not.toBeNull()
    open = ['main']
    await overlay.check()
    expect(document.getElementById(MAC_OVERLAY_ID)).toBeNull()
    overlay.dispose()
  })

  it('opens the forgotten-password window once, 380 x 620, and focuses it the second time', async () => {
    const bridge = installFakeBridge()
    const windows = ['main']
    bridge.handle('plugin:window|get_all_windows', () => [...windows])
    bridge.handle('plugin:webview|create_webview_window', (args) => void windows.push(String(args?.label)))
    const overlay = new ChildWindowOverlay(async () => [...windows])
    await openForgotPasswordWindow(overlay)
    await openForgotPasswordWindow(overlay)
    const created = bridge.callsOf('plugin:webview|create_webview_window')
    expect(created).toHaveLength(1)
    expect(created[0].args).toMatchObject({ label: FORGOT_WINDOW_LABEL, options: { width: 380, height: 620, minWidth: 380, minHeight: 620, resizable: false } })
    expect(bridge.callsOf('plugin:window|set_focus').map((call) => call.args?.label)).toEqual([FORGOT_WINDOW_LABEL])
    expect(bridge.callsOf('plugin:window|set_size')[0].args).toEqual({ label: FORGOT_WINDOW_LABEL, value: { width: 380, height: 620 } })
    overlay.dispose()
  })
})
