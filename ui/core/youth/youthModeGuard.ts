// The one question every restricted action asks first. The client refuses with a warning while youth
// mode is on; when the state is not known (not loaded, or the status call failed) it lets the action
// through, since the server enforces the same rules.
import { computed } from 'vue'
import { toast } from '@/core/toast'
import { youthModeHostStore } from './youthModeHostStore'
import { youthModeStore } from './youthModeStore'

export const youthModeGuard = {
  restricted: computed(() => youthModeStore.restricted.value),
  blocks(action: string): boolean {
    if (!youthModeStore.restricted.value) return false
    toast.warning(`青少年模式下暂不支持${action}`)
    return true
  },
  blocksWithdraw(): boolean {
    if (!youthModeStore.status.forced) return false
    toast.warning('根据实名信息你未满 18 周岁，暂不能提现')
    return true
  },
  async maybeShowDailyPrompt(): Promise<void> {
    if (!youthModeStore.shouldShowDailyPrompt()) return
    youthModeStore.markDailyPromptShown()
    if (await youthModeHostStore.showPrompt('daily')) youthModeHostStore.openPage()
  },
  async maybeShowForcedNotice(): Promise<void> {
    if (youthModeStore.shouldShowForcedNotice()) await this.showForcedNotice()
  },
  async showForcedNotice(): Promise<void> {
    youthModeStore.markForcedNoticeShown()
    if (!(await youthModeHostStore.showPrompt('forced'))) return
    if (youthModeStore.status.passwordSet) {
      youthModeHostStore.openPage()
      return
    }
    if (await youthModeHostStore.openPasswordSetup()) toast.success('监护密码已设置')
  },
}
