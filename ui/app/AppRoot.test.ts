import { flushPromises, mount } from '@vue/test-utils'
import { afterEach, beforeEach, describe, expect, it } from 'vitest'
import { startEmptyBrowser } from '@/core/testServer'
import AppRoot from './AppRoot.vue'
import { storage } from '@/core/storage'

const mounted: { unmount(): void }[] = []

beforeEach(startEmptyBrowser)

afterEach(() => {
  for (const wrapper of mounted.splice(0)) wrapper.unmount()
})

describe('the splash mark rests while start-up waits for the user', () => {
  it('rests under the consent dialog and moves again once the user agrees', async () => {
    let gateStarted = false
    const gate = () => {
      gateStarted = true
      return new Promise<never>(() => {})
    }
    const wrapper = mount(AppRoot, { props: { gate }, attachTo: document.body })
    mounted.push(wrapper)
    await flushPromises()
    expect(wrapper.find('.privacy-consent').exists()).toBe(true)
    expect(wrapper.find('.startup-splash').classes()).toContain('startup-splash--waiting')

    await wrapper.find('.privacy-consent__agree').trigger('click')
    await flushPromises()
    expect(gateStarted).toBe(true)
    expect(wrapper.find('.startup-splash').classes()).not.toContain('startup-splash--waiting')
  })

  it('rests while the retry question is open', async () => {
    const gate = async (_hint: (text: string) => void, askRetry: () => Promise<boolean>) => {
      await askRetry()
      return new Promise<never>(() => {})
    }
    storage.set('privacy_consent_v1', 'granted')
    const wrapper = mount(AppRoot, { props: { gate: gate as never }, attachTo: document.body })
    mounted.push(wrapper)
    await flushPromises()
    expect(wrapper.find('.danger-dialog').exists()).toBe(true)
    expect(wrapper.find('.startup-splash').classes()).toContain('startup-splash--waiting')
  })
})
