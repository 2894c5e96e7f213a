import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { useBrowserRuntimeForTests } from '@/core/shell/fake'
import { resetStorageForTests, storage } from '@/core/storage'
import { PROVIDER_IDENTITY_CACHE_PREFIX, providerIdentityStore } from './providerIdentityStore'
import { publicProviderRepository } from './publicProviderRepository'

beforeEach(() => {
  useBrowserRuntimeForTests()
  resetStorageForTests()
  localStorage.clear()
  providerIdentityStore.reset()
})
afterEach(() => providerIdentityStore.reset())

describe('provider identity', () => {
  it('keeps an answer only for the account that asked', async () => {
    let answer: (value: boolean) => void = () => {}
    vi.spyOn(publicProviderRepository, 'isProvider').mockImplementation(() => new Promise((resolve) => (answer = resolve)))
    providerIdentityStore.bindAccount('A')
    const asked = providerIdentityStore.refresh({ force: true })
    providerIdentityStore.bindAccount('B')
    answer(true)
    await expect(asked).resolves.toBe(true)
    expect(providerIdentityStore.isProvider.value).toBe(false)
    expect(storage.get(PROVIDER_IDENTITY_CACHE_PREFIX + 'A')).toBeNull()
  })

  it('asks once within a minute unless forced', async () => {
    const ask = vi.spyOn(publicProviderRepository, 'isProvider').mockResolvedValue(true)
    providerIdentityStore.bindAccount('A')
    await providerIdentityStore.refresh()
    await providerIdentityStore.refresh()
    expect(ask).toHaveBeenCalledTimes(1)
    await providerIdentityStore.refresh({ force: true })
    expect(ask).toHaveBeenCalledTimes(2)
    expect(storage.get(PROVIDER_IDENTITY_CACHE_PREFIX + 'A')).toBe('1')
  })
})
