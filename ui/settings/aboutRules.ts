// Pure rules of the about page and the feedback form: the menu, the update status line, the
// "立即更新" hand-over, and which picked pictures the form takes.
import type { UpdateCheckResult } from '@/core/repositories/appSettingRepository'
import type { RuntimePlatform } from '@/core/platform'

export type AboutKey =
  | 'update'
  | 'user_agreement'
  | 'member_service_agreement'
  | 'privacy_policy'
  | 'disclaimer'
  | 'info_collect_list'
  | 'info_share_list'
  | 'contact'
  | 'feedback'
  | 'cancel'

export type PageKey = Extract<AboutKey, 'user_agreement' | 'member_service_agreement' | 'privacy_policy' | 'disclaimer' | 'info_collect_list' | 'info_share_list'>

const MENU: readonly { key: AboutKey; label: string }[] = [
  { key: 'update', label: '检查更新' },
  { key: 'user_agreement', label: '用户协议' },
  { key: 'member_service_agreement', label: '权益服务协议' },
  { key: 'privacy_policy', label: '隐私政策' },
  { key: 'disclaimer', label: '免责声明' },
  { key: 'info_collect_list', label: '信息收集清单' },
  { key: 'info_share_list', label: '信息共享清单' },
  { key: 'contact', label: '联系我们' },
  { key: 'feedback', label: '意见反馈' },
  { key: 'cancel', label: '申请注销账户' },
]

const PAGE_KEYS = new Set<AboutKey>(['user_agreement', 'member_service_agreement', 'privacy_policy', 'disclaimer', 'info_collect_list', 'info_share_list'])

export function isPageKey(key: AboutKey): key is PageKey {
  return PAGE_KEYS.has(key)
}

/** The menu for a platform: "检查更新" only in the desktop shell, "意见反馈" unless switched off. */
export function aboutMenu(shell: boolean, feedbackDisabled: boolean): { key: AboutKey; label: string }[] {
  return MENU.filter((item) => (item.key !== 'update' || shell) && (item.key !== 'feedback' || !feedbackDisabled))
}

export function aboutLabel(key: AboutKey | null): string {
  return MENU.find((item) => item.key === key)?.label ?? '关于我们'
}

/** The platform the update check names: the desktop shells by name, anything else "web". */
export function updatePlatform(platform: RuntimePlatform): 'windows' | 'macos' | 'web' {
  return platform === 'windows' || platform === 'macos' ? platform : 'web'
}

/** The platform policy pages are asked for: left out in a browser. */
export function pagePlatform(platform: RuntimePlatform): 'windows' | 'macos' | undefined {
  return platform === 'windows' || platform === 'macos' ? platform : undefined
}

export type UpdateStatus = { kind: 'idle' } | { kind: 'latest' } | { kind: 'available'; result: UpdateCheckResult } | { kind: 'error'; message: string }

export function updateStatusLine(status: UpdateStatus): string {
  switch (status.kind) {
    case 'latest':
      return '当前已经是最新版本。'
    case 'available': {
      const build = status.result.latestBuild ? `(${status.result.latestBuild})` : ''
      return `检测到新版本 ${status.result.latestVersion}${build}。`
    }
    case 'error':
      return status.message || '检查更新失败。'
    default:
      return '点击右侧按钮可从业务端检查桌面端新版本。'
  }
}

export interface UpdateNowDeps {
  busy(): boolean
  install(url: string): Promise<unknown>
  open(url: string): Promise<unknown>
  warn(message: string): void
}

/**
 * "立即更新": the in-app installer first; whenever control comes back (nothing installable here, an
 * address other than https, a browser, or a failed install), the update page opens in the system's
 * handler. A successful install restarts the app before that point.
 */
export async function updateNow(updateUrl: string, deps: UpdateNowDeps): Promise<void> {
  const url = (updateUrl ?? '').trim()
  if (!url) {
    deps.warn('当前版本暂未提供更新地址')
    return
  }
  if (deps.busy()) return
  try {
    await deps.install(url)
  } catch {
    deps.warn('自动更新失败，已为你打开下载页面')
  }
  await deps.open(url)
}

export const FEEDBACK_MAX_IMAGES = 6
export const FEEDBACK_IMAGE_MAX_BYTES = 5 * 1024 * 1024
export const FEEDBACK_MAX_CHARS = 2000
export const FEEDBACK_CONTACT_MAX_CHARS = 128

/**
 * Which picked files the form takes: files over 5 MB are named and skipped; of the rest only as many as
 * still fit up to six are taken, and the others are dropped without a word.
 */
export function takeFeedbackImages<T extends { name: string; size: number }>(picked: readonly T[], attached: number): { taken: T[]; tooLarge: string[] } {
  const tooLarge: string[] = []
  const acceptable: T[] = []
  for (const file of picked) {
    if (file.size > FEEDBACK_IMAGE_MAX_BYTES) tooLarge.push(`${file.name} 超过 5MB`)
    else acceptable.push(file)
  }
  const room = Math.max(0, FEEDBACK_MAX_IMAGES - attached)
  return { taken: acceptable.slice(0, room), tooLarge }
}
