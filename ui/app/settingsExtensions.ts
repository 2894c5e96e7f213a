// What the settings pages show of other areas: the chat's emoji cache. Registered in the main window
// with the home, which shows the settings too, and in the settings window with its pages.
import { emojiCacheControl } from '@/chat'
import { registerEmojiCache } from '@/settings'

export function registerSettingsExtensions(): () => void {
  return registerEmojiCache(emojiCacheControl)
}
