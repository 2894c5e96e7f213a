import { flushPromises, mount } from '@vue/test-utils'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { appFeatureEntitlementService } from '@/core/services/appFeatureEntitlementService'
import { toast } from '@/core/toast'
import { canCreateGroup, resetGroupCreatePermission } from '@/contacts/groupCreatePermission'
import { imService } from '@/im'
import { publicProviderRepository } from '@/market'
import { groupRepository } from '../groupRepository'
import { createHomeProfileController } from '../contactsSession'
import { HOME_PROFILE_CARD } from '../profilePaneController'
import { federatedSearchRepository } from '../search/federatedSearchRepository'
import { startSignedInHttp } from '@/core/testServer'
import ContactsView from './ContactsView.vue'

// The virtual list draws nothing without layout; the friends are not what these cases look at.
vi.mock('virtua/vue', async () => {
  const { defineComponent, h } = await import('vue')
  return { VList: defineComponent({ setup: () => () => h('div') }) }
})

beforeEach(() => {
  startSignedInHttp()
  resetGroupCreatePermission()
  vi.spyOn(appFeatureEntitlementService, 'messageSearchEnabled', 'get').mockReturnValue(true)
  vi.spyOn(imService, 'getGroupList').mockResolvedValue([])
  vi.spyOn(imService, 'searchCloudMessages').mockResolvedValue({ list: [], nextCursor: '', finished: true, totalCount: 0, cloudEnabled: true, unavailableReason: '' })
  vi.spyOn(publicProviderRepository, 'page').mockResolvedValue({ rows: [], total: 0 })
  vi.spyOn(federatedSearchRepository, 'searchUserById').mockResolvedValue(null)
})
afterEach(() => {
  vi.restoreAllMocks()
  document.body.innerHTML = ''
})

const mountView = () =>
  mount(ContactsView, {
    props: { panel: 'follows', friends: [], newFollowerCount: 0, applicationCount: 0, blacklistCount: 0 },
    global: {
      stubs: { ContactsDetailPane: true },
      provide: {
        [HOME_PROFILE_CARD as symbol]: createHomeProfileController({
          canOpen: () => true,
          conversationOf: () => null,
          openChat: () => {},
          closeSheet: () => {},
          confirm: async () => false,
          rememberVip: () => {},
        }),
      },
    },
    attachTo: document.body,
  })

const menuLabels = (wrapper: ReturnType<typeof mountView>) => wrapper.findAll('[role="menuitem"]').map((item) => item.text())

describe('ContactsView toolbar', () => {
  it('opens the global search on the users tab and searches only users', async () => {
    const wrapper = mountView()
    expect(wrapper.find('.list-toolbar__search').text()).toBe('搜索联系人')
    await wrapper.find('.list-toolbar__search').trigger('click')
    await flushPromises()
    const input = document.querySelector('[data-testid="global-search-input"]') as HTMLInputElement
    expect(input.placeholder).toBe('输入对方的用户 ID')
    expect(document.querySelector('[role="tab"][aria-selected="true"]')?.textContent).toBe('用户')
    vi.useFakeTimers()
    input.value = '10086'
    input.dispatchEvent(new Event('input'))
    await vi.advanceTimersByTimeAsync(320)
    vi.useRealTimers()
    await flushPromises()
    expect(federatedSearchRepository.searchUserById).toHaveBeenCalledWith('10086')
    expect(publicProviderRepository.page).not.toHaveBeenCalled()
    expect(imService.searchCloudMessages).not.toHaveBeenCalled()
    wrapper.unmount()
  })

  it.each([
    { allowed: false, labels: ['找人 / 找群'] },
    { allowed: true, labels: ['发起群聊', '找人 / 找群'] },
  ])('offers $labels in the add menu (creation allowed: $allowed)', async ({ allowed, labels }) => {
    canCreateGroup.value = allowed
    const wrapper = mountView()
    await wrapper.find('.list-toolbar__plus').trigger('click')
    expect(menuLabels(wrapper)).toEqual(labels)
    wrapper.unmount()
  })

  it('opens the find dialog from "找人 / 找群"', async () => {
    const wrapper = mountView()
    expect(document.querySelector('[data-testid="add-friend-group-dialog"]')).toBeNull()
    await wrapper.find('.list-toolbar__plus').trigger('click')
    await wrapper.findAll('[role="menuitem"]').find((item) => item.text() === '找人 / 找群')!.trigger('click')
    await flushPromises()
    expect(document.querySelector('[data-testid="add-friend-group-dialog"] [role="dialog"]')?.getAttribute('aria-label')).toBe('找人 / 找群')
    wrapper.unmount()
  })

  it('asks the creation permission again on "发起群聊" and keeps the dialog closed on a refusal', async () => {
    canCreateGroup.value = true
    vi.spyOn(groupRepository, 'canCreate').mockRejectedValue(new Error('未实名'))
    const warned = vi.spyOn(toast, 'warning').mockImplementation(() => {})
    const wrapper = mountView()
    await wrapper.find('.list-toolbar__plus').trigger('click')
    await wrapper.findAll('[role="menuitem"]')[0].trigger('click')
    await flushPromises()
    expect(warned).toHaveBeenCalledWith('未实名')
    expect(document.querySelector('[data-testid="group-create-dialog"]')).toBeNull()
    wrapper.unmount()
  })
})
