// The update check of the side rail and the state of its prompt: the automatic check after start-up
// (silent unless there is something to show), the manual check, the once-a-day cooldown of a normal
// update, and the hand-over to the in-app installer and then to the update page.
import { computed, ref } from 'vue'
import { errorMessage } from '@/core/envelope'
import { openExternalUrl } from '@/core/openExternalUrl'
import { detectRuntimePlatform } from '@/core/platform'
import { appSettingRepository, type UpdateCheckResult } from '@/core/repositories/appSettingRepository'
import { AppConfig } from '@/core/runtimeConfig'
import { app } from '@/core/shell'
import { storage } from '@/core/storage'
import { toast } from '@/core/toast'
import { desktopUpdater } from '@/settings'
import { isCooldownActive, markStartupUpdateCheckDone, UPDATE_COOLDOWN_MS, updateCooldownKey, usableUpdateUrl } from '@/core/updateCheck'

export function useUpdatePrompt() {
  const prompt = ref<UpdateCheckResult | null>(null)
  const currentLabel = ref('')
  const checking = ref(false)
  const platform = detectRuntimePlatform()

  const forcedWithUrl = computed(() => Boolean(prompt.value?.forceUpdate && usableUpdateUrl(prompt.value.updateUrl)))

  async function readVersion(): Promise<string> {
    try {
      return ((await app.version()) ?? '').trim()
    } catch {
      return ''
    }
  }

  /** Answers whether the prompt was left open. */
  async function check(manual: boolean): Promise<boolean> {
    if (platform !== 'windows' && platform !== 'macos') return false
    if (checking.value) return Boolean(prompt.value)
    checking.value = true
    try {
      const version = await readVersion()
      const result = await appSettingRepository.checkUpdate(platform, version || undefined, undefined, AppConfig.updateChannel)
      if (!result.hasUpdate) {
        if (manual) toast.info('已是最新版本')
        return false
      }
      if (!manual && !result.forceUpdate) {
        const key = updateCooldownKey(platform, result.latestVersion, result.latestBuild)
        if (isCooldownActive(storage.get(key), Date.now())) return false
      }
      currentLabel.value = version
      prompt.value = result
      return true
    } catch (error) {
      if (manual) toast.warning(errorMessage(error, '检查更新失败'))
      return false
    } finally {
      checking.value = false
    }
  }

  async function onRequest(detail: unknown): Promise<void> {
    const manual = detail !== false
    const open = await check(manual)
    if (!manual && !open) markStartupUpdateCheckDone()
  }

  function dismiss(): void {
    const shown = prompt.value
    if (!shown || forcedWithUrl.value || desktopUpdater.busy.value) return
    if (!shown.forceUpdate) storage.set(updateCooldownKey(platform, shown.latestVersion, shown.latestBuild), String(Date.now() + UPDATE_COOLDOWN_MS))
    prompt.value = null
    markStartupUpdateCheckDone()
  }

  async function update(): Promise<void> {
    const shown = prompt.value
    if (!shown) return
    // Only web addresses reach the system's handler; anything else counts as no address at all.
    const url = usableUpdateUrl(shown.updateUrl)
    if (!url) {
      toast.warning('当前版本暂未提供更新地址')
      return
    }
    if (desktopUpdater.busy.value) return
    try {
      await desktopUpdater.installFromDownloadUrl(url)
    } catch {
      toast.warning('自动更新失败，已为你打开下载页面')
    }
    if (!(await openExternalUrl(url))) {
      toast.warning('暂时无法打开更新链接')
      return
    }
    if (!shown.forceUpdate) {
      prompt.value = null
      markStartupUpdateCheckDone()
    }
  }

  return { prompt, currentLabel, checking, forcedWithUrl, platform, check, onRequest, dismiss, update }
}
