// The one question every restricted action asks first: while youth mode is on the action is refused
// with a warning naming it.
import { computed } from 'vue'
import { toast } from '@/core/toast'
import { youthModeStore } from './youthModeStore'

export const youthModeGuard = {
  restricted: computed(() => youthModeStore.restricted.value),
  blocks(action: string): boolean {
    if (!youthModeStore.restricted.value) return false
    toast.warning(`青少年模式下暂不支持${action}`)
    return true
  },
}
