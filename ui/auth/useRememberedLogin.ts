// The remembered accounts of the sign-in view's password mode: the list, the account and password
// filled from the chosen entry, the "remember" and automatic-login boxes, and what a successful sign-in
// writes back (the entry itself, the selected user name, the automatic-login keys).
import { computed, ref, type Ref } from 'vue'
import { errorMessage } from '@/core/envelope'
import { storage, StorageKeys, storedText } from '@/core/storage'
import { toast } from '@/core/toast'
import { applyCheckChange, autoLoginTickFor, pickEntry } from './loginRules'
import { rememberedAccountStore, type RememberedEntry } from './rememberedAccounts'

export interface SignedInProfile {
  userId: string
  avatar: string
  name: string
}

export function useRememberedLogin(desktop: boolean) {
  const account = ref('')
  const password = ref('')
  const accounts = ref<RememberedEntry[]>([])
  const checks = ref({ remember: true, autoLogin: false })
  // Automatic login exists only in the desktop window of the default instance; a second instance
  // turns it off once it knows (see `withdrawAutoLogin`).
  const autoLoginOffered = ref(desktop)
  const menuOpen = ref(false)

  const autoLoginShown = computed(() => desktop && autoLoginOffered.value)
  const showMenuButton = computed(() => desktop && accounts.value.length > 0)

  /** The remembered avatar of the account typed in, if it is one of the list. */
  function avatarFor(typed: Ref<string>) {
    return computed(() => accounts.value.find((item) => item.u === typed.value.trim())?.a ?? '')
  }

  function fillFrom(entry: RememberedEntry | undefined): void {
    account.value = entry?.u ?? ''
    password.value = entry?.p ?? ''
  }

  function recomputeAutoLogin(entry: RememberedEntry | undefined): void {
    if (!autoLoginOffered.value) {
      checks.value.autoLogin = false
      return
    }
    checks.value.autoLogin = autoLoginTickFor(entry, storedText(StorageKeys.autoLoginEnabled), storedText(StorageKeys.autoLoginUserId))
  }

  function withdrawAutoLogin(): void {
    autoLoginOffered.value = false
    checks.value.autoLogin = false
  }

  async function load(): Promise<void> {
    accounts.value = await rememberedAccountStore.load()
    const picked = pickEntry(accounts.value, storedText(StorageKeys.selectedUsername))
    fillFrom(picked)
    storage.remove(StorageKeys.rememberedEmail)
    recomputeAutoLogin(picked)
  }

  function choose(entry: RememberedEntry): void {
    fillFrom(entry)
    storage.set(StorageKeys.selectedUsername, entry.u)
    recomputeAutoLogin(entry)
    menuOpen.value = false
  }

  async function remove(entry: RememberedEntry): Promise<void> {
    try {
      accounts.value = await rememberedAccountStore.remove(accounts.value, entry.u)
    } catch (error) {
      toast.error(errorMessage(error, '删除账号失败'))
      return
    }
    if (account.value.trim() === entry.u) {
      const first = accounts.value[0]
      fillFrom(first)
      if (first) storage.set(StorageKeys.selectedUsername, first.u)
      else storage.remove(StorageKeys.selectedUsername)
    }
    if (accounts.value.length === 0) menuOpen.value = false
  }

  function setCheck(box: 'remember' | 'autoLogin', value: boolean): void {
    checks.value = applyCheckChange(checks.value, { box, value }, autoLoginShown.value)
  }

  /** Records the automatic-login choice after a password sign-in. */
  function storeAutoLogin(userId: string): void {
    if (autoLoginShown.value) {
      storage.set(StorageKeys.autoLoginEnabled, checks.value.autoLogin ? '1' : '0')
      if (checks.value.autoLogin && userId) storage.set(StorageKeys.autoLoginUserId, userId)
      else storage.remove(StorageKeys.autoLoginUserId)
    } else {
      clearAutoLogin()
    }
  }

  /** Sign-ins other than by password never log in automatically next time. */
  function clearAutoLogin(): void {
    storage.set(StorageKeys.autoLoginEnabled, '0')
    storage.remove(StorageKeys.autoLoginUserId)
  }

  /** Keeps or forgets the account after a password sign-in, as the "remember" box says. */
  async function rememberAfterLogin(typed: string, profile: SignedInProfile): Promise<void> {
    try {
      if (checks.value.remember) {
        const entry: RememberedEntry = { u: typed, p: password.value }
        if (profile.userId) entry.uid = profile.userId
        if (profile.avatar) entry.a = profile.avatar
        if (profile.name) entry.n = profile.name
        accounts.value = await rememberedAccountStore.save(accounts.value, entry)
      } else {
        accounts.value = await rememberedAccountStore.remove(accounts.value, typed)
      }
    } catch (error) {
      // The session and the chat login already stand: a list that could not be written costs the user
      // only the convenience next time, never this sign-in.
      console.warn('[login] remembered account not updated', error instanceof Error ? error.message : String(error))
      toast.warning('账号记录保存失败，下次登录需重新输入')
    }
    storage.set(StorageKeys.selectedUsername, typed)
  }

  return {
    account,
    password,
    accounts,
    checks,
    menuOpen,
    autoLoginShown,
    showMenuButton,
    avatarFor,
    load,
    choose,
    remove,
    setCheck,
    withdrawAutoLogin,
    storeAutoLogin,
    clearAutoLogin,
    rememberAfterLogin,
  }
}

export type RememberedLogin = ReturnType<typeof useRememberedLogin>
