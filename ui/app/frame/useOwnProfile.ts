// The signed-in user's summary on the side rail: read from the cached user record at once, then
// completed from the own chat profile; replaced when the profile is edited (here or in the popup).
import { ref } from 'vue'
import { homeChat } from '@/core/homeChat'
import { storage, StorageKeys } from '@/core/storage'
import { applyChatProfile, emptyProfileSummary, readProfileSummary, readProfileSummaryFromText, type ProfileSummary } from '@/home'

export function useOwnProfile(options: { profileChanged(): void }) {
  const profile = ref<ProfileSummary>(emptyProfileSummary())

  function readCached(): void {
    profile.value = readProfileSummaryFromText(storage.get(StorageKeys.userInfoCache))
  }

  async function applyOwnChatProfile(): Promise<void> {
    try {
      const own = await homeChat().getMyProfile()
      if (own) profile.value = applyChatProfile(profile.value, own)
    } catch {
      // The summary from the user record stays.
    }
  }

  /** A profile update: its user record when the update carries one, else the cache; then the chat profile. */
  function reload(detail?: unknown): void {
    const userInfo = detail && typeof detail === 'object' ? (detail as Record<string, unknown>).userInfo : undefined
    if (userInfo && typeof userInfo === 'object') profile.value = readProfileSummary(userInfo)
    else readCached()
    void applyOwnChatProfile()
    options.profileChanged()
  }

  return { profile, readCached, applyOwnChatProfile, reload }
}
