// The agreement consent of the sign-in view: the stored tick, the card that asks for it when the user
// submits without it (Enter agrees after a short guard, so the Enter that submitted does not agree as
// well), and the agreement pages (a child window on the desktop, a modal in a browser).
import { ref } from 'vue'
import { storage, StorageKeys } from '@/core/storage'
import { openAgreementWindow, type AgreementKind, type ChildWindowOverlay } from './loginWindow'

/** Keys pressed sooner than this after the card opened belong to the submit that opened it. */
const CARD_KEY_GUARD_MS = 120

export function useLoginAgreement(desktop: boolean, overlay: ChildWindowOverlay, onAgreed: () => void) {
  const agreed = ref(storage.get(StorageKeys.protocolAgreed) === '1')
  const cardOpen = ref(false)
  let cardOpenedAt = 0
  /** The agreement page shown in the browser, if any. */
  const modal = ref<AgreementKind | null>(null)

  function setAgreed(value: boolean): void {
    agreed.value = value
    if (value) storage.set(StorageKeys.protocolAgreed, '1')
    else storage.remove(StorageKeys.protocolAgreed)
  }

  function openCard(): void {
    cardOpen.value = true
    cardOpenedAt = performance.now()
  }

  function closeCard(): void {
    cardOpen.value = false
  }

  function agreeAndContinue(): void {
    setAgreed(true)
    cardOpen.value = false
    onAgreed()
  }

  function openAgreement(kind: AgreementKind): void {
    if (!desktop) {
      modal.value = kind
      return
    }
    void openAgreementWindow(kind, overlay)
  }

  function closeModal(): void {
    modal.value = null
  }

  function onWindowKeydown(event: KeyboardEvent): void {
    if (!cardOpen.value || event.isComposing) return
    if (event.key === 'Escape') {
      if (!desktop) {
        event.preventDefault()
        closeCard()
      }
      return
    }
    if (performance.now() - cardOpenedAt < CARD_KEY_GUARD_MS) return
    event.preventDefault()
    agreeAndContinue()
  }

  function onBrowserEscape(event: KeyboardEvent): void {
    if (desktop || event.key !== 'Escape' || event.isComposing) return
    if (cardOpen.value) return
    if (modal.value) {
      event.preventDefault()
      closeModal()
    }
  }

  function attach(): void {
    window.addEventListener('keydown', onWindowKeydown)
    window.addEventListener('keydown', onBrowserEscape)
  }

  function detach(): void {
    window.removeEventListener('keydown', onWindowKeydown)
    window.removeEventListener('keydown', onBrowserEscape)
    modal.value = null
  }

  return { agreed, cardOpen, modal, setAgreed, openCard, closeCard, agreeAndContinue, openAgreement, closeModal, attach, detach }
}
