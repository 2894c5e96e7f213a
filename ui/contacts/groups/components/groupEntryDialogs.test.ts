import { flushPromises, mount } from '@vue/test-utils'
import { afterEach, describe, expect, it } from 'vitest'
import { shallowRef } from 'vue'
import { CONTACT_REFRESH_REQUESTED_EVENT } from '@/core/events'
import { createProfilePaneController, HOME_PROFILE_CARD } from '../../profilePaneController'
import type { FollowRelation } from '../../types'
import AddFriendGroupDialog from './AddFriendGroupDialog.vue'
import GroupCreateDialog from './GroupCreateDialog.vue'
import GroupEntryDialogs from './GroupEntryDialogs.vue'

const relation = (imUserId: string) => ({ userId: '17', imUserId, username: '', nickname: '', avatar: '', following: false, followedBy: false, mutual: false, blocked: false, remark: '', care: false, official: false }) as FollowRelation

function controller() {
  return createProfilePaneController({
    relations: {
      relationFor: () => null,
      fetchRelations: async (ids) => ids.map(relation),
      refreshStaleRelations: async () => {},
      requireRelation: async (id) => relation(id),
      refreshAfterRelationChange: async () => {},
      friendList: shallowRef([]),
      blockedList: shallowRef([]),
    },
    ownId: () => 'me',
    canOpen: () => true,
    conversationOf: () => null,
    openChat: () => {},
    closeSheet: () => {},
    confirm: async () => true,
    rememberVip: () => {},
    query: async () => null,
    profiles: async () => [],
  })
}

function mountEntries(insideContacts: boolean) {
  const card = controller()
  const wrapper = mount(GroupEntryDialogs, {
    props: { insideContacts },
    global: { provide: { [HOME_PROFILE_CARD as symbol]: card }, stubs: { GroupCreateDialog: true } },
    attachTo: document.body,
  })
  return { card, wrapper }
}

afterEach(() => {
  document.body.innerHTML = ''
})

describe('the toolbar dialogs and the home profile card', () => {
  it.each([
    { insideContacts: true, cardStays: true },
    { insideContacts: false, cardStays: false },
  ])('closing the find dialog (inside the contacts tab: $insideContacts) leaves the card open: $cardStays', async ({ insideContacts, cardStays }) => {
    const { card, wrapper } = mountEntries(insideContacts)
    card.open({ userId: 'u1' })
    await wrapper.vm.run('add-friend-group')
    await flushPromises()
    card.loadPreview({ id: 'u9', username: '88001', nickname: '查到的人' })
    await flushPromises()
    expect(wrapper.findComponent(AddFriendGroupDialog).props('userPreview')).toMatchObject({ userId: 'u9', name: '查到的人' })
    wrapper.findComponent(AddFriendGroupDialog).vm.$emit('close')
    await flushPromises()
    expect(wrapper.findComponent(AddFriendGroupDialog).props('open')).toBe(false)
    expect(card.state.open).toBe(cardStays)
    expect(card.preview.data).toBeNull()
    wrapper.unmount()
  })

  it.each(['created', 'joined'])('a group %s closes the card, reloads the joined groups and opens its conversation', async (how) => {
    const { card, wrapper } = mountEntries(true)
    const asked: unknown[] = []
    const listen = (event: Event) => asked.push((event as CustomEvent).detail)
    window.addEventListener(CONTACT_REFRESH_REQUESTED_EVENT, listen)
    card.open({ userId: 'u1' })
    if (how === 'created') wrapper.findComponent(GroupCreateDialog).vm.$emit('created', 'grp_1')
    else wrapper.findComponent(AddFriendGroupDialog).vm.$emit('open-group-conversation', 'grp_1')
    await flushPromises()
    window.removeEventListener(CONTACT_REFRESH_REQUESTED_EVENT, listen)
    expect(card.state.open).toBe(false)
    expect(asked).toContainEqual(expect.objectContaining({ scopes: ['groups'] }))
    expect(wrapper.emitted('open-conversation')).toEqual([['GROUPgrp_1']])
    wrapper.unmount()
  })
})
