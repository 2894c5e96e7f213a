// Microphone and camera permission: the state, the request, the system's privacy settings and the
// diagnostic lines. In the desktop shell the host answers the state; the real gate is the web view's
// own permission prompt, so a request that the host does not settle goes on to open a capture.
import { detectRuntimePlatform } from '@/core/platform'
import { invoke, isShellRuntime } from '@/core/shell'

export type MediaKind = 'microphone' | 'camera'
export type MediaPermissionState = 'enabled' | 'disabled' | 'not_determined' | 'unsupported'
export type MediaPermissionSource = 'system' | 'site' | 'combined' | 'unknown'

export interface MediaPermissionStatus {
  kind: MediaKind
  state: MediaPermissionState
  platform: 'macos' | 'windows' | 'web'
  source: MediaPermissionSource
}

export interface MediaPermissionAnswer {
  granted: boolean
  message: string
}

const LABEL: Record<MediaKind, string> = { microphone: '麦克风', camera: '摄像头' }
const STATES = new Set<string>(['enabled', 'disabled', 'not_determined', 'unsupported'])

type ShellPlatform = 'macos' | 'windows' | 'web'

function shellPlatform(): ShellPlatform {
  if (!isShellRuntime()) return 'web'
  return detectRuntimePlatform() === 'windows' ? 'windows' : 'macos'
}

function stateOf(value: unknown): MediaPermissionState {
  return typeof value === 'string' && STATES.has(value) ? (value as MediaPermissionState) : 'unsupported'
}

async function siteState(kind: MediaKind): Promise<MediaPermissionState | null> {
  try {
    const result = await navigator.permissions.query({ name: kind as PermissionName })
    if (result.state === 'granted') return 'enabled'
    if (result.state === 'denied') return 'disabled'
    if (result.state === 'prompt') return 'not_determined'
  } catch {
    // Not every engine knows these permission names.
  }
  return null
}

export function denialMessage(kind: MediaKind, where: ShellPlatform | 'windows-site' | 'other'): string {
  const label = LABEL[kind]
  switch (where) {
    case 'windows-site':
      return `${label}权限已被应用内授权提示拦截，请重启应用后重新允许；若仍无效，再到“设置 > 隐私和安全性”中检查系统权限`
    case 'macos':
      return `需要${label}权限，请在系统设置 > 隐私与安全性中开启后重试`
    case 'windows':
      return `需要${label}权限，请在“设置 > 隐私和安全性”中允许桌面应用访问后重试`
    case 'web':
      return `浏览器已阻止${label}权限，请在地址栏左侧的网站设置中重新开启`
    default:
      return `需要${label}权限`
  }
}

function diagnostic(scope: string, fields: Record<string, unknown>): void {
  if (!isShellRuntime()) return
  const message = JSON.stringify({ ts: new Date().toISOString(), scope, ...fields })
  void invoke('media_diagnostic_log', { message }).catch(() => {})
}

async function status(kind: MediaKind): Promise<MediaPermissionStatus> {
  const platform = shellPlatform()
  if (platform === 'macos') {
    try {
      return { kind, platform, state: stateOf(await invoke('get_macos_media_permission_status', { kind })), source: 'system' }
    } catch {
      return { kind, platform, state: 'unsupported', source: 'unknown' }
    }
  }
  if (platform === 'windows') {
    try {
      const system = stateOf(await invoke('get_windows_privacy_permission_status', { kind }))
      const site = await siteState(kind)
      if (system === 'disabled') return { kind, platform, state: 'disabled', source: 'system' }
      if (site === 'disabled') return { kind, platform, state: 'disabled', source: 'site' }
      if (site === 'enabled') return { kind, platform, state: 'enabled', source: system === 'enabled' ? 'combined' : 'site' }
      if (site === 'not_determined') return { kind, platform, state: 'not_determined', source: 'site' }
      return { kind, platform, state: system, source: 'system' }
    } catch {
      return { kind, platform, state: 'unsupported', source: 'unknown' }
    }
  }
  return { kind, platform, state: 'unsupported', source: 'unknown' }
}

async function capture(kind: MediaKind, where: ShellPlatform): Promise<MediaPermissionAnswer> {
  const media = typeof navigator !== 'undefined' ? navigator.mediaDevices : undefined
  if (!media?.getUserMedia) return { granted: false, message: '当前环境不支持媒体权限请求' }
  try {
    const stream = await media.getUserMedia(kind === 'microphone' ? { audio: true } : { video: true })
    for (const track of stream.getTracks()) track.stop()
    diagnostic('permission.request.success', { kind })
    return { granted: true, message: '' }
  } catch (error) {
    const name = error instanceof Error ? error.name : ''
    diagnostic('permission.request.failed', { kind, errorName: name, errorMessage: error instanceof Error ? error.message : String(error) })
    if (name === 'NotAllowedError' || name === 'PermissionDeniedError') return { granted: false, message: denialMessage(kind, where) }
    if (name === 'NotFoundError' || name === 'DevicesNotFoundError') return { granted: false, message: `未检测到可用${LABEL[kind]}设备` }
    return { granted: false, message: `${LABEL[kind]}调用失败，请稍后重试` }
  }
}

export async function requestMediaPermission(kind: MediaKind): Promise<MediaPermissionAnswer> {
  const where = shellPlatform()
  diagnostic('permission.request.start', {
    runtimePlatform: where,
    kind,
    isShellRuntime: isShellRuntime(),
    hasGetUserMedia: Boolean(typeof navigator !== 'undefined' && navigator.mediaDevices?.getUserMedia),
    hasEnumerateDevices: Boolean(typeof navigator !== 'undefined' && navigator.mediaDevices?.enumerateDevices),
  })
  if (where === 'macos') {
    const current = await status(kind)
    if (current.state === 'enabled') return { granted: true, message: '' }
    if (current.state === 'disabled') return { granted: false, message: denialMessage(kind, 'macos') }
    const granted = await invoke<boolean>('request_macos_media_permission', { kind }).catch(() => false)
    if (granted === true) return { granted: true, message: '' }
  } else if (where === 'windows') {
    const current = await status(kind)
    if (current.state === 'disabled') return { granted: false, message: denialMessage(kind, current.source === 'site' ? 'windows-site' : 'windows') }
  }
  return capture(kind, where)
}

export const mediaPermissionService = {
  status,
  requestMediaPermission,
  async openPrivacySettings(kind: MediaKind): Promise<boolean> {
    const platform = shellPlatform()
    if (platform === 'web') return false
    const cmd = platform === 'macos' ? 'open_macos_privacy_settings' : 'open_windows_privacy_settings'
    return (await invoke<boolean>(cmd, { kind }).catch(() => false)) === true
  },
  async resetWindowsWebviewPermissionCache(): Promise<boolean> {
    if (shellPlatform() !== 'windows') return false
    return (await invoke<boolean>('reset_windows_webview_permission_cache').catch(() => false)) === true
  },
  diagnostic,
}
