// Youth mode's guard in front of actions it restricts. While youth mode is on, the action is refused
// with a warning; the settings area switches the mode.
import { ref } from 'vue'
import { toast } from '@/core/toast'

export const youthModeStore = {
  /** True while youth mode restricts the user. */
  restricted: ref(false),
}

export const youthModeGuard = {
  /** Refuses `action` while youth mode restricts the user (with the warning); answers whether it did. */
  blocks(action: string): boolean {
    if (!youthModeStore.restricted.value) return false
    toast.warning(`青少年模式下暂不支持${action}`)
    return true
  },
  blocksWithdraw(): boolean {
    return youthModeGuard.blocks('提现')
  },
}
