import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import {
  ESC_PRIORITY_LAYER_SELECTORS,
  hasAnyEscLayerOpen,
  hasEscLayerAbove,
  hasHigherPriorityEscLayerOpen,
  installEscFallback,
} from './escLayers'
import { isOpenableExternalUrl, openExternalUrl } from './openExternalUrl'
import { installFakeBridge, uninstallFakeBridge, useBrowserRuntimeForTests } from './shell/fake'

const tick = () => new Promise((resolve) => setTimeout(resolve, 5))

function press(): KeyboardEvent {
  const event = new KeyboardEvent('keydown', { key: 'Escape', bubbles: true, cancelable: true })
  window.dispatchEvent(event)
  return event
}

/** A marked layer with a close control; the centre of the window falls on its content. */
function layer(options: { disabled?: boolean; withControl?: boolean } = {}): { root: HTMLElement; closed: () => number } {
  const root = document.createElement('div')
  root.setAttribute('data-esc-layer', '')
  const content = document.createElement('p')
  root.append(content)
  let clicks = 0
  if (options.withControl !== false) {
    const button = document.createElement('button')
    button.setAttribute('data-esc-close', '')
    button.disabled = Boolean(options.disabled)
    button.addEventListener('click', () => {
      clicks += 1
      root.remove()
    })
    root.append(button)
  }
  document.body.append(root)
  vi.spyOn(document, 'elementFromPoint').mockImplementation(() => (document.body.contains(content) ? content : document.body))
  return { root, closed: () => clicks }
}

let uninstall: () => void = () => {}

beforeEach(() => {
  document.body.innerHTML = ''
})

afterEach(() => {
  uninstall()
  vi.restoreAllMocks()
  uninstallFakeBridge()
})

describe('Escape layer queries', () => {
  it('lists the 33 priority selectors in order', () => {
    expect(ESC_PRIORITY_LAYER_SELECTORS).toHaveLength(33)
    expect(ESC_PRIORITY_LAYER_SELECTORS[0]).toBe('[aria-modal="true"]')
    expect(ESC_PRIORITY_LAYER_SELECTORS[32]).toBe('.voice-composer-panel')
  })

  it('sees priority layers even when hidden, generic roles only when rendered', () => {
    expect(hasAnyEscLayerOpen()).toBe(false)
    document.body.innerHTML = '<div role="menu" style="display:none"></div>'
    expect(hasAnyEscLayerOpen()).toBe(false)
    document.body.innerHTML = '<div role="dialog"></div>'
    expect(hasAnyEscLayerOpen()).toBe(true)
    expect(hasHigherPriorityEscLayerOpen()).toBe(false)
    document.body.innerHTML = '<div class="policy-modal" style="display:none"></div>'
    expect(hasHigherPriorityEscLayerOpen()).toBe(true)
  })

  it('tells whether another layer lies outside an element', () => {
    document.body.innerHTML = '<div class="danger-dialog-mask" id="a"><div role="dialog" aria-modal="true" id="inner"></div></div>'
    const a = document.getElementById('a') as HTMLElement
    expect(hasEscLayerAbove(a)).toBe(false)
    expect(hasEscLayerAbove(null)).toBe(true)
    const other = document.createElement('div')
    other.className = 'head-menu'
    document.body.append(other)
    expect(hasEscLayerAbove(a)).toBe(true)
  })
})

describe('installEscFallback', () => {
  it('closes the topmost marked layer through its close control', async () => {
    const closeWindow = vi.fn()
    uninstall = installEscFallback(() => true, closeWindow)
    const panel = layer()
    press()
    await tick()
    expect(panel.closed()).toBe(1)
    expect(closeWindow).not.toHaveBeenCalled()
  })

  it('does nothing when a component handled the key itself', async () => {
    uninstall = installEscFallback(() => true, vi.fn())
    const panel = layer()
    window.addEventListener('keydown', (event) => event.preventDefault(), { once: true })
    press()
    await tick()
    expect(panel.closed()).toBe(0)
  })

  it('keeps a layer whose close control is disabled, and the popup window too', async () => {
    const closeWindow = vi.fn()
    uninstall = installEscFallback(() => true, closeWindow)
    const panel = layer({ disabled: true })
    press()
    await tick()
    expect(panel.closed()).toBe(0)
    expect(closeWindow).not.toHaveBeenCalled()
  })

  it.each([
    ['a popup window with no layer closes', true, 1],
    ['the main window stays', false, 0],
  ])('%s', async (_name, mayClose, closes) => {
    const closeWindow = vi.fn()
    uninstall = installEscFallback(() => mayClose, closeWindow)
    press()
    await tick()
    expect(closeWindow).toHaveBeenCalledTimes(closes)
  })

  it('ignores key repeats and text composition', async () => {
    const closeWindow = vi.fn()
    uninstall = installEscFallback(() => true, closeWindow)
    window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', repeat: true }))
    window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', isComposing: true }))
    await tick()
    expect(closeWindow).not.toHaveBeenCalled()
  })
})

describe('openExternalUrl', () => {
  it.each([
    ['https://example.com/a', true],
    ['http://example.com', true],
    ['mailto:help@example.com', true],
    ['tel:+8613800000000', true],
    ['javascript:alert(1)', false],
    ['file:///etc/passwd', false],
    ['orvane://open', false],
    ['not a url', false],
  ])('%s openable: %s', (url, ok) => {
    expect(isOpenableExternalUrl(url)).toBe(ok)
  })

  it('uses the shell opener, falling back to a new browsing context without opener', async () => {
    const fake = installFakeBridge()
    const open = vi.spyOn(window, 'open').mockImplementation(() => null)
    expect(await openExternalUrl(' https://example.com ')).toBe(true)
    expect(fake.callsOf('plugin:opener|open_url')[0].args).toEqual({ url: 'https://example.com' })
    expect(open).not.toHaveBeenCalled()
    fake.fail('plugin:opener|open_url', 'denied')
    await openExternalUrl('https://example.com')
    expect(open).toHaveBeenCalledWith('https://example.com', '_blank', 'noopener,noreferrer')
  })

  it('refuses blank and unsafe links without opening anything', async () => {
    useBrowserRuntimeForTests()
    const open = vi.spyOn(window, 'open').mockImplementation(() => null)
    expect(await openExternalUrl('   ')).toBe(false)
    expect(await openExternalUrl('javascript:alert(1)')).toBe(false)
    expect(open).not.toHaveBeenCalled()
  })
})
