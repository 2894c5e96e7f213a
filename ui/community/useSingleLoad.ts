// The load of a community sheet that shows one thing or one short list: one load runs at a time, and a
// failed load leaves what is shown alone and keeps its message for the retry state.
import { ref, type Ref } from 'vue'
import { errorMessage } from '@/core/envelope'

export interface SingleLoad {
  loading: Ref<boolean>
  failure: Ref<string>
  load(): Promise<void>
}

/**
 * Runs `task` as the sheet's load. The task itself puts what it loaded in place, so a sheet that
 * already shows a stored copy keeps it when the load fails; `fallback` is the message shown when the
 * error carries none of its own.
 */
export function useSingleLoad(task: () => Promise<void>, fallback: string): SingleLoad {
  const loading = ref(false)
  const failure = ref('')

  async function load(): Promise<void> {
    if (loading.value) return
    loading.value = true
    failure.value = ''
    try {
      await task()
    } catch (error) {
      failure.value = errorMessage(error, fallback)
    } finally {
      loading.value = false
    }
  }

  return { loading, failure, load }
}
