// How a view of the HR workbench loads what it shows. Only the latest load's answer or failure is applied,
// so a slow earlier answer never overwrites a newer one. A 403 goes to the caller, because it means the
// role is gone and no error belongs on screen. Any other failure replaces an empty view with its error
// text, but over a view that still shows an earlier answer it only toasts, and a silent refresh not even
// that.
import { ref, type Ref } from 'vue'
import { toast } from '@/core/toast'
import { isForbiddenFailure, workbenchErrorText } from '../workbenchFailure'

export interface HrLoadOptions<T> {
  /** Asks the server for a fresh answer. */
  fetch: () => Promise<T>
  /** Puts an answer on screen; only the latest load's answer arrives here. */
  apply: (answer: T) => void
  /** Whether the view already shows an earlier answer. */
  showing: () => boolean
  /** The error text of a failure that carries no message of its own. */
  fallback: string
  /** Called for a 403 answer, in place of any error on screen. */
  onForbidden: () => void
}

export interface HrLoad {
  /** True while a load that is not silent runs over a view that shows nothing yet. */
  loading: Ref<boolean>
  /** The failure shown in place of the view while it has nothing else to show. */
  loadError: Ref<string>
  /** Loads again; a silent load is a background refresh that shows no progress and no toast. */
  load: (silent?: boolean) => Promise<void>
}

export function useHrLoad<T>(options: HrLoadOptions<T>): HrLoad {
  const loading = ref(false)
  const loadError = ref('')
  let sequence = 0

  async function load(silent = false): Promise<void> {
    const mine = ++sequence
    if (!silent && !options.showing()) loading.value = true
    try {
      const answer = await options.fetch()
      if (mine !== sequence) return
      options.apply(answer)
      loadError.value = ''
    } catch (error) {
      if (mine !== sequence) return
      if (isForbiddenFailure(error)) options.onForbidden()
      else if (!options.showing()) loadError.value = workbenchErrorText(error, options.fallback)
      else if (!silent) toast.error(workbenchErrorText(error, options.fallback))
    } finally {
      if (mine === sequence) loading.value = false
    }
  }

  return { loading, loadError, load }
}
