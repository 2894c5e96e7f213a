import { mount } from '@vue/test-utils'
import { afterEach, beforeEach, describe, expect, it } from 'vitest'
import { startEmptyBrowser } from '../testServer'
import StartupSplash from './StartupSplash.vue'

const mounted: { unmount(): void }[] = []

beforeEach(startEmptyBrowser)

afterEach(() => {
  for (const wrapper of mounted.splice(0)) wrapper.unmount()
})

describe('the splash mark rests while start-up waits for the user', () => {
  it.each([
    [false, false],
    [true, true],
  ])('waiting %s: resting %s', (waiting, resting) => {
    const wrapper = mount(StartupSplash, { props: { hint: '正在启动...', waiting } })
    mounted.push(wrapper)
    expect(wrapper.find('.startup-splash').classes('startup-splash--waiting')).toBe(resting)
  })
})
