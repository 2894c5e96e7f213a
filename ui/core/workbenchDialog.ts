// The generic confirm-or-input dialog, driven by a request holder that views bind to `WorkbenchDialog`.
import { shallowRef, type ShallowRef } from 'vue'

export interface WorkbenchDialogRequest {
  mode: 'confirm' | 'input'
  title: string
  message?: string
  placeholder?: string
  maxLength?: number
  optional?: boolean
  confirmText?: string
  cancelText?: string
  danger?: boolean
}

export type WorkbenchDialogOptions = Omit<WorkbenchDialogRequest, 'mode'>

export const WORKBENCH_DEFAULT_MAX_LENGTH = 500

export interface WorkbenchDialogHolder {
  request: ShallowRef<WorkbenchDialogRequest | null>
  confirm(options: WorkbenchDialogOptions): Promise<boolean>
  input(options: WorkbenchDialogOptions): Promise<string | null>
  onConfirm(text: string): void
  onClose(): void
}

/** One request at a time: opening a new one answers the pending one with null (a pending confirm: false). */
export function workbenchDialogRequest(): WorkbenchDialogHolder {
  const request = shallowRef<WorkbenchDialogRequest | null>(null)
  let resolvePending: ((value: string | null) => void) | null = null

  function open(next: WorkbenchDialogRequest): Promise<string | null> {
    const previous = resolvePending
    resolvePending = null
    previous?.(null)
    request.value = {
      maxLength: WORKBENCH_DEFAULT_MAX_LENGTH,
      confirmText: '确定',
      cancelText: '取消',
      ...next,
    }
    return new Promise((resolve) => {
      resolvePending = resolve
    })
  }

  function answer(value: string | null): void {
    const resolve = resolvePending
    resolvePending = null
    request.value = null
    resolve?.(value)
  }

  return {
    request,
    async confirm(options) {
      return (await open({ ...options, mode: 'confirm' })) !== null
    },
    input(options) {
      return open({ ...options, mode: 'input' })
    },
    onConfirm(text: string) {
      answer(text)
    },
    onClose() {
      answer(null)
    },
  }
}
