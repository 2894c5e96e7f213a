import { describe, expect, it } from 'vitest'
import { flushPromises, mount } from '@vue/test-utils'
import { h } from 'vue'
import { viewRegistry } from './viewRegistry'

const view = (text: string) => ({ render: () => h('p', text) })

describe('a registry of views', () => {
  const places = viewRegistry<'community' | 'groups'>()
  /** Mounts the view of a place inside a host, as the lower side shows it. */
  const show = (place: 'community' | 'groups') => {
    const View = places.view(place)
    return mount({ render: () => h('div', [h(View)]) })
  }

  it('shows the registered view of each place and nothing once the registration is released', async () => {
    const release = places.register({ community: async () => view('notices'), groups: async () => ({ __esModule: true, default: view('groups') }) })
    const community = show('community')
    const groups = show('groups')
    await flushPromises()
    expect([community.text(), groups.text()]).toEqual(['notices', 'groups'])

    release()
    const later = show('community')
    await flushPromises()
    expect(later.text()).toBe('')
  })

  it('keeps a newer registration when an older one is released', async () => {
    const first = places.register({ community: async () => view('first'), groups: async () => view('first') })
    const second = places.register({ community: async () => view('second'), groups: async () => view('second') })
    first()
    const shown = show('groups')
    await flushPromises()
    expect(shown.text()).toBe('second')
    second()
  })
})
