// The one update-install state of a window. The about page and the home view's update prompt both use
// it: it asks the host for a signed update next to the update page's address and lets the host
// download, check and install it, showing progress on the way.
import { computed, reactive } from 'vue'
import { channel, invoke, isShellRuntime } from '@/core/shell'

export type DesktopUpdatePhase = 'idle' | 'checking' | 'downloading' | 'installing'

const state = reactive({ phase: 'idle' as DesktopUpdatePhase, downloaded: 0, total: 0 })

/** The manifest next to an https update page; none for any other address. */
export function manifestUrlFor(updateUrl: string): string | null {
  let url: URL
  try {
    url = new URL((updateUrl ?? '').trim())
  } catch {
    return null
  }
  if (url.protocol !== 'https:') return null
  return new URL('update.json', url).toString()
}

interface UpdateEvent {
  event?: string
  data?: { contentLength?: number | null; chunkLength?: number }
}

function onHostMessage(message: unknown): void {
  const event = (message ?? {}) as UpdateEvent
  if (event.event === 'started') {
    state.phase = 'downloading'
    state.total = Math.max(0, Number(event.data?.contentLength ?? 0) || 0)
  } else if (event.event === 'progress') {
    state.downloaded += Math.max(0, Number(event.data?.chunkLength ?? 0) || 0)
  } else {
    state.phase = 'installing'
  }
}

export const desktopUpdater = {
  state,
  percent: computed<number | null>(() => (state.total > 0 ? Math.min(100, Math.floor((state.downloaded / state.total) * 100)) : null)),
  progressLabel: computed(() => {
    switch (state.phase) {
      case 'checking':
        return '正在准备更新...'
      case 'downloading':
        return state.total > 0 ? `正在下载 ${Math.min(100, Math.floor((state.downloaded / state.total) * 100))}%` : '正在下载...'
      case 'installing':
        return '正在安装，即将重启...'
      default:
        return ''
    }
  }),
  busy: computed(() => state.phase !== 'idle'),

  /**
   * Installs a signed update found next to the update page and restarts; returns "unavailable" when
   * there is nothing to install here (browser, no https address, no update, busy). Failures are thrown.
   */
  async installFromDownloadUrl(updateUrl: string): Promise<'unavailable'> {
    const manifestUrl = manifestUrlFor(updateUrl)
    if (!isShellRuntime() || !manifestUrl || state.phase !== 'idle') return 'unavailable'
    state.phase = 'checking'
    state.downloaded = 0
    state.total = 0
    try {
      const found = await invoke<unknown>('desktop_update_check', { manifestUrl })
      if (found === null || found === undefined) return 'unavailable'
      const onEvent = channel(onHostMessage)
      state.phase = 'downloading'
      await invoke('desktop_update_install', { onEvent })
      return 'unavailable'
    } finally {
      state.phase = 'idle'
    }
  },
}

export function resetDesktopUpdaterForTests(): void {
  state.phase = 'idle'
  state.downloaded = 0
  state.total = 0
}
