// The one key-value facade of the interface. Inside the desktop shell it is a cache of the host's store,
// filled once at start-up and written through without waiting; in a browser it is local storage.
import { invoke, isShellRuntime } from './shell'
import { toast } from './toast'

export const StorageKeys = Object.freeze({
  bestBaseUrl: 'best_base_url',
  accessToken: 'access_token',
  refreshToken: 'refresh_token',
  userSig: 'user_sig',
  imUserId: 'im_user_id',
  userInfoCache: 'user_info_cache',
  lastGrantType: 'last_grant_type',
  autoLoginEnabled: 'auto_login_enabled',
  autoLoginUserId: 'auto_login_user_id',
  activeUserId: 'active_user_id',
  rememberedAccounts: 'remembered_accounts',
  selectedUsername: 'selected_username',
  rememberedEmail: 'remembered_email',
  protocolAgreed: 'protocol_agreed',
  registerPrefetchConfig: 'register_prefetch_config',
  registerPrefetchCaptcha: 'register_prefetch_captcha',
  imBootstrapConfigCache: 'im_bootstrap_config_cache',
  appFeatureConfigCache: 'app_feature_config_cache',
  lockScreenEnabled: 'lock_screen_enabled',
  lockScreenPassword: 'lock_screen_password',
  lockScreenHint: 'lock_screen_hint',
  windowCloseAction: 'window_close_action',
  windowCloseNoPrompt: 'window_close_no_prompt',
  escCloseEnabled: 'esc_close_enabled',
  privacyShowReadStatus: 'privacy_show_read_status',
  privacyShowOnlineStatus: 'privacy_show_online_status',
  privacyShowSelfAvatar: 'privacy_show_self_avatar',
  notificationSoundEnabled: 'notification_sound_enabled',
  notificationSoundKey: 'notification_sound_key',
  desktopMediaPermissionResetPending: 'desktop_media_permission_reset_pending',
  audioMessageRecordingPreferredMicrophoneId: 'audio_message_recording_preferred_microphone_id',
  audioMessageRecordingDeviceCatalog: 'audio_message_recording_device_catalog',
  notificationSoundOptionsCache: 'notification_sound_options_cache',
  notificationSoundSettingsCache: 'notification_sound_settings_cache',
  notificationSoundCacheSyncedAt: 'notification_sound_cache_synced_at',
  conversationDndMap: 'conversation_dnd_map',
  imConversationDraftsPrefix: 'im_conversation_drafts_',
  imPendingGiftDeliveriesPrefix: 'im_pending_gift_deliveries_',
  emojiTabsCache: 'emoji_tabs_cache',
  emojiCacheLastClearedAt: 'emoji_cache_last_cleared_at',
  emojiTabsCacheAt: 'emoji_tabs_cache_at',
  emojiFavoritesCache: 'emoji_favorites_cache',
  emojiFavoritesCacheAt: 'emoji_favorites_cache_at',
  emojiMyPacksCache: 'emoji_my_packs_cache',
  emojiMyPacksCacheAt: 'emoji_my_packs_cache_at',
  emojiMyPanelPacksCache: 'emoji_my_panel_packs_cache',
  emojiMyPanelPacksCacheAt: 'emoji_my_panel_packs_cache_at',
  emojiPackCachePrefix: 'emoji_pack_cache_',
  emojiPackCacheAtPrefix: 'emoji_pack_cache_at_',
  recentDefaultEmojiPrefix: 'recent_default_emoji_',
  uiBlurEnabled: 'ui_blur_enabled',
  uiShadowEnabled: 'ui_shadow_enabled',
  uiMenuTextEnabled: 'ui_menu_text_enabled',
  uiThemeMode: 'ui_theme_mode',
  uiLightThemeId: 'ui_light_theme_id',
  messageSendShortcut: 'message_send_shortcut',
  messageTranslationLanguage: 'message_translation_language',
  messageVoiceToTextEnabled: 'message_voice_to_text_enabled',
  uiFontFamily: 'ui_font_family',
  uiFontScale: 'ui_font_scale',
  uiMainWindowSizePrefix: 'ui_main_window_size_',
  uiComposerHeightPrefix: 'ui_composer_height_',
  sidebarProviderHallPinned: 'sidebar_provider_hall_pinned',
  providerCenterPackageShowDetail: 'provider_center_package_show_detail',
} as const)

export type StorageKey = (typeof StorageKeys)[keyof typeof StorageKeys]

/** Local storage where the page has one; a plain map otherwise (Node tools, benchmarks). */
const memoryFallback = new Map<string, string>()

function local(): Storage | null {
  try {
    return typeof localStorage !== 'undefined' ? localStorage : null
  } catch {
    return null
  }
}

const localBackend = {
  get(key: string): string | null {
    const ls = local()
    if (ls) {
      try {
        return ls.getItem(key)
      } catch {
        return null
      }
    }
    return memoryFallback.has(key) ? (memoryFallback.get(key) as string) : null
  },
  set(key: string, value: string): void {
    const ls = local()
    if (ls) {
      try {
        ls.setItem(key, value)
      } catch {
        // A full or blocked local storage keeps the page running; the value is simply not kept.
      }
      return
    }
    memoryFallback.set(key, value)
  },
  remove(key: string): void {
    const ls = local()
    if (ls) {
      try {
        ls.removeItem(key)
      } catch {
        // Same as above.
      }
      return
    }
    memoryFallback.delete(key)
  },
  keys(): string[] {
    const ls = local()
    if (!ls) return [...memoryFallback.keys()]
    const out: string[] = []
    try {
      for (let i = 0; i < ls.length; i += 1) {
        const key = ls.key(i)
        if (key !== null) out.push(key)
      }
    } catch {
      return []
    }
    return out
  },
}

const desktopCache = new Map<string, string>()
let desktopReady = false
let loading: Promise<void> | null = null

function useDesktopCache(): boolean {
  return desktopReady && isShellRuntime()
}

interface KvEntry {
  key?: unknown
  value?: unknown
}

/** Fills the desktop cache from the host's store once. A failed listing leaves an empty, ready cache. */
export function initStorage(): Promise<void> {
  if (!isShellRuntime() || desktopReady) return Promise.resolve()
  if (!loading) {
    loading = (async () => {
      desktopCache.clear()
      try {
        const entries = await invoke<unknown>('list_auth_storage_entries')
        if (Array.isArray(entries)) {
          for (const entry of entries as KvEntry[]) {
            if (!entry || typeof entry !== 'object') continue
            const key = typeof entry.key === 'string' ? entry.key.trim() : ''
            if (!key) continue
            desktopCache.set(key, entry.value === null || entry.value === undefined ? '' : String(entry.value))
          }
        }
      } catch {
        desktopCache.clear()
      }
      desktopReady = true
      loading = null
    })()
  }
  return loading
}

/** Shown when the host's store refuses a write: what the user just did lasts only until the app ends. */
export const STORE_WRITE_FAILED_TEXT = '本地数据保存失败，重启应用后此次更改可能丢失'
const WARN_INTERVAL_MS = 30_000
let lastWarnedAt = Number.NEGATIVE_INFINITY

function writeThrough(cmd: string, args: { key: string; value?: string }): void {
  void invoke(cmd, args).catch((error: unknown) => {
    // The cache keeps the value for the page's life, but the user must learn that it will not
    // survive a restart (a sign-in, a setting). The key is logged, never the value.
    const reason = error instanceof Error ? error.message : String(error)
    console.warn(`[storage] ${cmd} for ${args.key} failed: ${reason}`)
    const now = Date.now()
    if (now - lastWarnedAt >= WARN_INTERVAL_MS) {
      lastWarnedAt = now
      toast.warning(STORE_WRITE_FAILED_TEXT)
    }
  })
}

export const storage = {
  get(key: string): string | null {
    if (useDesktopCache()) return desktopCache.has(key) ? (desktopCache.get(key) as string) : null
    return localBackend.get(key)
  },
  set(key: string, value: string): void {
    const text = String(value)
    if (useDesktopCache()) {
      desktopCache.set(key, text)
      if (key.trim()) writeThrough('set_auth_storage_value', { key, value: text })
      return
    }
    localBackend.set(key, text)
  },
  remove(key: string): void {
    if (useDesktopCache()) {
      desktopCache.delete(key)
      if (key.trim()) writeThrough('remove_auth_storage_key', { key })
      return
    }
    localBackend.remove(key)
  },
  keys(): string[] {
    if (useDesktopCache()) return [...desktopCache.keys()]
    return localBackend.keys()
  },
  removeByPrefix(prefix: string): void {
    if (!prefix) return
    for (const key of this.keys()) if (key.startsWith(prefix)) this.remove(key)
  },
}

/** Trimmed value, or an empty text when absent. */
export function storedText(key: string): string {
  return (storage.get(key) ?? '').trim()
}

/** The items of a stored JSON list; none when the text is missing, not JSON or not a list. */
export function jsonListItems(raw: string | null): unknown[] {
  if (!raw) return []
  try {
    const parsed: unknown = JSON.parse(raw)
    return Array.isArray(parsed) ? parsed : []
  } catch {
    return []
  }
}

/** The scope of per-user keys: the active user, else the chat user, else "guest". */
export function userScope(): string {
  return storedText(StorageKeys.activeUserId) || storedText(StorageKeys.imUserId) || 'guest'
}

/** Tests: forget the desktop cache so the next `initStorage` loads again. */
export function resetStorageForTests(): void {
  desktopCache.clear()
  desktopReady = false
  loading = null
  memoryFallback.clear()
  lastWarnedAt = Number.NEGATIVE_INFINITY
}
