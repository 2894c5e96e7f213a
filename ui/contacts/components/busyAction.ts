// One action at a time across a pane's rows: while an action runs, its key is held and every other
// action is refused; a failure runs its recovery first and then says what went wrong.
import { ref } from 'vue'
import { toast } from '@/core/toast'

export function failureText(error: unknown, fallback: string): string {
  return error instanceof Error && error.message.trim() ? error.message : fallback
}

export function createBusyAction() {
  const busyKey = ref('')

  async function runAction(key: string, run: () => Promise<void>, onFailure?: () => Promise<unknown>): Promise<void> {
    if (busyKey.value) return
    busyKey.value = key
    try {
      await run()
    } catch (error) {
      await onFailure?.()
      toast.error(failureText(error, '操作失败'))
    } finally {
      busyKey.value = ''
    }
  }

  return { busyKey, runAction }
}

export type BusyAction = ReturnType<typeof createBusyAction>
