// The wallet and real-name views of adding a service: the onboarding view's "verify" steps open the
// wallet or the real-name view (by the wallet's status) over the hidden, still mounted onboarding view,
// with the fund password dialog on top. Leaving the add-service view leaves them behind, together with
// a wallet answer still on its way.
import { ref, watch, type Ref } from 'vue'
import { errorMessage } from '@/core/envelope'
import { toast } from '@/core/toast'
import { walletEntryTarget, walletRepository } from '@/wallet'

export function useAddServiceWalletSteps(contractView: Readonly<Ref<string>>) {
  /** Shown over the hidden (still mounted) onboarding view while adding a service. */
  const walletView = ref<'' | 'wallet' | 'kyc'>('')
  const walletViewKey = ref(0)
  const fundPassword = ref<{ isSet: boolean } | null>(null)
  const onboardingView = ref<{ reload(): Promise<void> } | null>(null)
  let walletAsk = 0

  async function openWalletStep(): Promise<void> {
    const mine = ++walletAsk
    try {
      const status = await walletRepository.status()
      if (mine !== walletAsk || contractView.value !== 'add-service') return
      walletView.value = walletEntryTarget(status)
    } catch (error) {
      if (mine === walletAsk) toast.error(errorMessage(error, '钱包状态暂时不可用'))
    }
  }

  function backToAddService(): void {
    walletView.value = ''
    fundPassword.value = null
    void onboardingView.value?.reload()
  }

  function onFundPasswordSaved(): void {
    fundPassword.value = null
    walletViewKey.value += 1
  }

  watch(contractView, () => {
    walletAsk += 1
    walletView.value = ''
    fundPassword.value = null
  })

  return { walletView, walletViewKey, fundPassword, onboardingView, openWalletStep, backToAddService, onFundPasswordSaved }
}
