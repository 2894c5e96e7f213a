import { describe, expect, it } from 'vitest'
import { flushPromises, mount } from '@vue/test-utils'
import { h } from 'vue'
import { registerSystemEntryPanes, systemEntryPane } from './systemEntryPanes'

const pane = (text: string) => ({ render: () => h('p', text) })
/** Mounts the pane of an entry inside a host, as the chats workspace shows it. */
const show = (entry: 'community' | 'groups') => {
  const Pane = systemEntryPane(entry)
  return mount({ render: () => h('div', [h(Pane)]) })
}

describe('system entry panes', () => {
  it('show the registered pane of each entry and nothing once the registration is released', async () => {
    const release = registerSystemEntryPanes({ community: async () => pane('notices'), groups: async () => ({ __esModule: true, default: pane('groups') }) })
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
    const first = registerSystemEntryPanes({ community: async () => pane('first'), groups: async () => pane('first') })
    const second = registerSystemEntryPanes({ community: async () => pane('second'), groups: async () => pane('second') })
    first()
    const view = show('groups')
    await flushPromises()
    expect(view.text()).toBe('second')
    second()
  })
})
