import { flushPromises, mount } from '@vue/test-utils'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { defineComponent, h } from 'vue'
import { installFakeBridge, uninstallFakeBridge, type FakeBridge } from '@/core/shell/fake'
import { resetStorageForTests, storage, StorageKeys } from '@/core/storage'
import WindowClosePrompt from './components/WindowClosePrompt.vue'
import { useHomeWindow } from './useHomeWindow'

let fake: FakeBridge
const WINDOWS_UA = 'Mozilla/5.0 (Windows NT 10.0; Win64; x64)'

function forceWindows(): void {
  vi.spyOn(navigator, 'userAgent', 'get').mockReturnValue(WINDOWS_UA)
}

function resizeTo(width: number, height: number): void {
  Object.defineProperty(window, 'innerWidth', { configurable: true, value: width })
  Object.defineProperty(window, 'innerHeight', { configurable: true, value: height })
  window.dispatchEvent(new Event('resize'))
}

beforeEach(() => {
  resetStorageForTests()
  localStorage.clear()
  fake = installFakeBridge()
})

afterEach(() => {
  vi.useRealTimers()
  uninstallFakeBridge()
  document.body.innerHTML = ''
})

describe('the remembered size', () => {
  it.each([
    [1200, 800, '{"width":1200,"height":800}'],
    [979, 900, null],
    [1200, 679, null],
  ])('a window resized to %d x %d stores %s 120 ms after the last resize', async (width, height, stored) => {
    vi.useFakeTimers()
    const win = useHomeWindow()
    await win.install()
    resizeTo(width, height)
    await vi.advanceTimersByTimeAsync(119)
    expect(storage.get(StorageKeys.uiMainWindowSizePrefix)).toBeNull()
    await vi.advanceTimersByTimeAsync(1)
    expect(storage.get(StorageKeys.uiMainWindowSizePrefix)).toBe(stored)
    win.dispose()
  })

  it.each([
    ['{"width":1200,"height":800}', [{ label: 'main', value: { width: 1200, height: 800 } }]],
    ['{"width":1200,"height":600}', []],
    ['not json', []],
    ['{"width":"x","height":900}', []],
  ])('stored %s is applied as %j', async (text, sizes) => {
    storage.set(StorageKeys.uiMainWindowSizePrefix, text)
    const win = useHomeWindow()
    await win.install()
    expect(fake.callsOf('plugin:window|set_size').map((call) => call.args)).toEqual(sizes)
    win.dispose()
  })
})

describe('closing the window', () => {
  it('on the Linux and macOS desktop closing hides, whatever the stored Windows choice', async () => {
    storage.set(StorageKeys.windowCloseAction, 'exit')
    storage.set(StorageKeys.windowCloseNoPrompt, '1')
    const win = useHomeWindow()
    await win.holdOnClose()
    await win.requestClose()
    expect(fake.callsOf('set_main_window_close_behavior')[0].args).toEqual({ behavior: 'hide' })
    expect(fake.callsOf('apply_main_window_close_behavior').map((call) => call.args)).toEqual([{ behavior: 'hide' }])
  })

  it('on Windows "下次不出现此提示" with "直接退出程序" makes the next close exit without asking', async () => {
    forceWindows()
    const Host = defineComponent({
      setup() {
        const win = useHomeWindow()
        return { win }
      },
      render() {
        return this.win.promptOpen.value ? h(WindowClosePrompt, { initial: this.win.closeAction.value, onConfirm: (c: { action: 'minimize' | 'exit'; noPrompt: boolean }) => this.win.confirmPrompt(c), onCancel: () => (this.win.promptOpen.value = false) }) : h('div')
      },
    })
    const wrapper = mount(Host, { attachTo: document.body })
    const win = (wrapper.vm as unknown as { win: ReturnType<typeof useHomeWindow> }).win
    await win.install()
    await win.requestClose()
    await flushPromises()
    expect(document.body.textContent).toContain('关闭窗口时怎么处理？')
    await wrapper.find('input[value="exit"]').setValue(true)
    await wrapper.find('input[type="checkbox"]').setValue(true)
    await wrapper.findAll('button').find((b) => b.text() === '确认选择')!.trigger('click')
    await flushPromises()
    expect(storage.get(StorageKeys.windowCloseAction)).toBe('exit')
    expect(storage.get(StorageKeys.windowCloseNoPrompt)).toBe('1')
    expect(fake.callsOf('apply_main_window_close_behavior').map((call) => call.args)).toEqual([{ behavior: 'exit' }])

    const next = useHomeWindow()
    await next.install()
    await next.requestClose()
    expect(next.promptOpen.value).toBe(false)
    expect(fake.callsOf('apply_main_window_close_behavior').map((call) => call.args)).toEqual([{ behavior: 'exit' }, { behavior: 'exit' }])
    next.dispose()
    win.dispose()
    wrapper.unmount()
  })

  it('on Windows Escape closes an open prompt first, never while typing, and the settings window can turn the prompt back on', async () => {
    forceWindows()
    vi.useFakeTimers()
    const win = useHomeWindow()
    await win.install()
    await win.requestClose()
    expect(win.promptOpen.value).toBe(true)
    window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' }))
    expect(win.promptOpen.value).toBe(false)
    const input = document.createElement('textarea')
    document.body.appendChild(input)
    input.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }))
    await vi.advanceTimersByTimeAsync(5)
    expect(fake.callsOf('apply_main_window_close_behavior')).toEqual([])
    fake.emitEvent('bv:window-behavior-updated', { closeAction: 'exit', noPrompt: false, escCloseEnabled: false })
    expect([win.closeAction.value, win.noPrompt.value, win.escCloseEnabled.value]).toEqual(['exit', false, false])
    expect(storage.get(StorageKeys.escCloseEnabled)).toBe('0')
    win.dispose()
  })
})
