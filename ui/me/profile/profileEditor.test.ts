import { flushPromises, mount } from '@vue/test-utils'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import * as auth from '@/auth'
import { useBrowserRuntimeForTests } from '@/core/shell/fake'
import { resetStorageForTests, storage, StorageKeys } from '@/core/storage'
import { resetToastsForTests, toast } from '@/core/toast'
import { http } from '@/core/http'
import { memberGrowthService } from '../memberGrowthService'
import { defaultAvatarRepository } from './defaultAvatarRepository'
import ProfileEditPopup from './ProfileEditPopup.vue'
import { profileUpdateRepository } from './profileUpdateRepository'

beforeEach(() => {
  useBrowserRuntimeForTests()
  resetStorageForTests()
  localStorage.clear()
  resetToastsForTests()
  defaultAvatarRepository.clearCache()
  vi.spyOn(memberGrowthService, 'loadRuleStatus').mockResolvedValue({ amount: 20, earned: false })
  vi.spyOn(auth, 'refreshUserInfoCacheAndBroadcast').mockResolvedValue(null)
})

afterEach(() => {
  vi.restoreAllMocks()
  document.body.innerHTML = ''
})

describe('the profile editor', () => {
  it('reads the cached record and sends the trimmed fields, without a birthday it does not have', async () => {
    storage.set(StorageKeys.userInfoCache, JSON.stringify({ id: 7, username: 'u7', nickname: ' <b>猫</b> ', sex: '0', profile_tags: '甲,乙', bio: '你好' }))
    const update = vi.spyOn(profileUpdateRepository, 'updateProfile').mockResolvedValue({})
    const success = vi.spyOn(toast, 'success')
    const wrapper = mount(ProfileEditPopup, { props: { webModal: true }, attachTo: document.body })
    await flushPromises()
    // Names carrying markup show as text.
    expect(wrapper.get('.profile-edit__who strong').text()).toBe('<b>猫</b>')
    expect(wrapper.text()).toContain('还差：头像、生日')
    expect(wrapper.text()).toContain('补齐后可得 +20 成长值（一次性）')
    await wrapper.get('form').trigger('submit')
    await flushPromises()
    expect(update).toHaveBeenCalledWith({ nickname: '<b>猫</b>', sex: '0', province: '', city: '', address: '', bio: '你好', profileTags: ['甲', '乙'], profileCardCoverOssId: null })
    expect(success).toHaveBeenCalledWith('保存成功')
    expect(wrapper.emitted('close')).toHaveLength(1)
    wrapper.unmount()
  })

  it('types and saves a nickname of 30 emoji, and stops the 31st', async () => {
    storage.set(StorageKeys.userInfoCache, JSON.stringify({ id: 7, nickname: 'a' }))
    const update = vi.spyOn(profileUpdateRepository, 'updateProfile').mockResolvedValue({})
    const wrapper = mount(ProfileEditPopup, { props: { webModal: true }, attachTo: document.body })
    await flushPromises()
    const field = wrapper.get('input[name="nickname"]')
    await field.setValue('🐯'.repeat(31))
    expect((field.element as HTMLInputElement).value).toBe('🐯'.repeat(30))
    await wrapper.get('form').trigger('submit')
    await flushPromises()
    expect(update.mock.calls[0][0].nickname).toBe('🐯'.repeat(30))
    wrapper.unmount()
  })

  it('warns about a tag with a comma and keeps the list', async () => {
    storage.set(StorageKeys.userInfoCache, JSON.stringify({ id: 7, nickname: 'a' }))
    const warning = vi.spyOn(toast, 'warning')
    const wrapper = mount(ProfileEditPopup, { props: { webModal: true }, attachTo: document.body })
    await flushPromises()
    await wrapper.get('.profile-tags__input').setValue('甲,乙')
    await wrapper.get('.profile-tags__input').trigger('keydown', { key: 'Enter' })
    expect(warning).toHaveBeenCalledWith('标签不能包含逗号或换行')
    expect(wrapper.findAll('.profile-tag')).toHaveLength(0)
    wrapper.unmount()
  })
})

describe('the default avatar list', () => {
  it('is asked for at most once per ten minutes unless forced', async () => {
    vi.useFakeTimers()
    try {
      const get = vi.spyOn(http, 'get').mockResolvedValue({ data: { code: 200, data: [{ id: 1, url: 'https://a.test/1.png', ossId: '1' }] }, status: 200, headers: {}, config: { url: '' } })
      await defaultAvatarRepository.fetch()
      await defaultAvatarRepository.fetch()
      vi.advanceTimersByTime(599_000)
      await defaultAvatarRepository.fetch()
      expect(get).toHaveBeenCalledTimes(1)
      await defaultAvatarRepository.fetch(true)
      vi.advanceTimersByTime(601_000)
      await defaultAvatarRepository.fetch()
      expect(get).toHaveBeenCalledTimes(3)
    } finally {
      vi.useRealTimers()
    }
  })
})
