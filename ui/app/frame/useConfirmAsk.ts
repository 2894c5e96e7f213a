// One question at a time for the frame's danger confirmation: a new question answers the open one
// "no"; closing the dialog answers "no".
import { ref } from 'vue'

export interface ConfirmQuestion {
  title: string
  message: string
  confirmText: string
}

export function useConfirmAsk() {
  const question = ref<(ConfirmQuestion & { answer: (yes: boolean) => void }) | null>(null)

  function ask(options: ConfirmQuestion): Promise<boolean> {
    question.value?.answer(false)
    return new Promise((resolve) => {
      question.value = { ...options, answer: resolve }
    })
  }

  function answer(yes: boolean): void {
    const open = question.value
    question.value = null
    open?.answer(yes)
  }

  return { question, ask, answer }
}
