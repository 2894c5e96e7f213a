// Whether the signed-in account is a provider. Bound to the chat user id; the last answer is kept per
// account so the provider tab shows at once on the next start, and asked again at most once a minute
// unless forced.
import { ref } from 'vue'
import { storage } from '@/core/storage'
import { publicProviderRepository } from './publicProviderRepository'

export const PROVIDER_IDENTITY_CACHE_PREFIX = 'provider_identity_v1::'
export const PROVIDER_IDENTITY_FRESH_MS = 60_000

const isProvider = ref(false)
let boundAccount = ''
let refreshedAt = 0
let inFlight: Promise<boolean> | null = null

export const providerIdentityStore = {
  isProvider,

  bindAccount(accountId: string): void {
    const account = (accountId ?? '').trim()
    if (account === boundAccount) return
    boundAccount = account
    refreshedAt = 0
    inFlight = null
    isProvider.value = account !== '' && storage.get(PROVIDER_IDENTITY_CACHE_PREFIX + account) === '1'
  },

  reset(): void {
    boundAccount = ''
    refreshedAt = 0
    inFlight = null
    isProvider.value = false
  },

  refresh(options: { force?: boolean } = {}): Promise<boolean> {
    const account = boundAccount
    if (!account) return Promise.resolve(isProvider.value)
    if (!options.force && refreshedAt > 0 && Date.now() - refreshedAt < PROVIDER_IDENTITY_FRESH_MS) return Promise.resolve(isProvider.value)
    if (inFlight) return inFlight
    const running = publicProviderRepository
      .isProvider()
      .then((value) => {
        if (boundAccount === account) {
          refreshedAt = Date.now()
          isProvider.value = value
          storage.set(PROVIDER_IDENTITY_CACHE_PREFIX + account, value ? '1' : '0')
        }
        return value
      })
      .finally(() => {
        if (inFlight === running) inFlight = null
      })
    inFlight = running
    return running
  },
}
