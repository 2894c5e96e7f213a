import { mount } from '@vue/test-utils'
import { describe, expect, it } from 'vitest'
import { nextTick } from 'vue'
import type { ChatMessage } from '@/im'
import RelayOverlayHost from './RelayOverlayHost.vue'
import { openRelayOverlay, openRelayOverlays } from './relayOverlayStore'

const relay = (messageID: string) => ({ messageID, type: 'TIMRelayElem' }) as ChatMessage

describe('chat-record overlays', () => {
  it('stay open while the conversation stays and all close when it changes', async () => {
    const wrapper = mount(RelayOverlayHost, { props: { conversationId: 'C2Ca' }, global: { stubs: { RelayDetailOverlay: true } } })
    openRelayOverlay(relay('m1'), 'c2c')
    openRelayOverlay(relay('m2'), 'c2c')
    await nextTick()
    expect(wrapper.findAllComponents({ name: 'RelayDetailOverlay' })).toHaveLength(2)
    await wrapper.setProps({ conversationId: 'C2Ca' })
    expect(openRelayOverlays()).toHaveLength(2)
    await wrapper.setProps({ conversationId: 'GROUPg1' })
    expect(openRelayOverlays()).toHaveLength(0)
    expect(wrapper.findAllComponents({ name: 'RelayDetailOverlay' })).toHaveLength(0)
    wrapper.unmount()
  })
})
