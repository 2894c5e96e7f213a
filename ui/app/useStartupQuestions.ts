// The two questions start-up may stop for: the privacy consent (once per installation) and whether to
// retry when no network line answers.
import { ref } from 'vue'
import { storage, StorageKeys } from '@/core/storage'

export const PRIVACY_CONSENT_KEY = 'privacy_consent_v1'

export interface RetryPrompt {
  title: string
  message: string
  confirmText: string
  resolve: (ok: boolean) => void
}

export function useStartupQuestions() {
  const consentShown = ref(false)
  const prompt = ref<RetryPrompt | null>(null)
  let consentResolve: (() => void) | null = null

  function consentGiven(): boolean {
    return storage.get(PRIVACY_CONSENT_KEY) === 'granted' || storage.get(StorageKeys.protocolAgreed) === '1'
  }

  /** Resolves once the user agrees; the dialog shows until then. */
  function waitForConsent(): Promise<void> {
    consentShown.value = true
    return new Promise((resolve) => {
      consentResolve = resolve
    })
  }

  function agree(): void {
    storage.set(PRIVACY_CONSENT_KEY, 'granted')
    consentShown.value = false
    consentResolve?.()
    consentResolve = null
  }

  /** Asks whether to retry the line probe; a question still open is answered "no" first. */
  function askRetry(): Promise<boolean> {
    prompt.value?.resolve(false)
    return new Promise((resolve) => {
      prompt.value = { title: '网络线路不可用', message: '当前网络线路不可用，是否重试？', confirmText: '重试', resolve }
    })
  }

  function answer(ok: boolean): void {
    const pending = prompt.value
    prompt.value = null
    pending?.resolve(ok)
  }

  return { consentShown, prompt, consentGiven, waitForConsent, agree, askRetry, answer }
}
