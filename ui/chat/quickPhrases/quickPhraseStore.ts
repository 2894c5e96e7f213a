// The server calls of quick phrases, and the per-conversation cache of panels with the remembered role
// and category. Changes to personal phrases are applied to every cached panel; a failed reorder puts the
// old order back, so the lists never show an order the server does not have.
import { reactive } from 'vue'
import { ApiPath } from '@/core/apiPath'
import { asObject, ApiError } from '@/core/envelope'
import { requestData } from '@/core/apiCall'
import { http } from '@/core/http'
import { storage, storedText, StorageKeys } from '@/core/storage'
import { readQuickPhrase, readQuickPhrasePanel, initialRole as pickInitialRole, type QuickPhrase, type QuickPhrasePanel, type QuickPhraseRole } from './quickPhraseRules'

function phraseOf(data: unknown, fallback: string): QuickPhrase {
  const plain = asObject(data)
  if (!plain) throw new ApiError(fallback)
  return readQuickPhrase(plain)
}

export const quickPhraseRepository = {
  panel(kind: 'c2c' | 'group', peerId: string): Promise<QuickPhrasePanel> {
    return requestData('获取快捷语失败', () => http.get(ApiPath.quickPhrasePanel, { params: { conversationType: kind === 'group' ? 'GROUP' : 'C2C', peerId } }), readQuickPhrasePanel)
  },
  add(roleType: string, content: string, imageOssIds: string[]): Promise<QuickPhrase> {
    return requestData('添加快捷语失败', () => http.post(ApiPath.quickPhrasePersonal, { roleType, content, imageOssIds }), (data) => phraseOf(data, '添加快捷语失败'))
  },
  edit(phrase: QuickPhrase, content: string, imageOssIds: string[]): Promise<QuickPhrase> {
    return requestData(
      '修改快捷语失败',
      () => http.put(`${ApiPath.quickPhrasePersonal}/${encodeURIComponent(phrase.id)}`, { version: phrase.version ?? 0, content, imageOssIds }),
      (data) => phraseOf(data, '修改快捷语失败'),
    )
  },
  delete(id: string): Promise<void> {
    return requestData('删除快捷语失败', () => http.delete(`${ApiPath.quickPhrasePersonal}/${encodeURIComponent(id)}`), () => undefined)
  },
  sort(roleType: string, ids: string[]): Promise<void> {
    return requestData('调整顺序失败', () => http.put(ApiPath.quickPhrasePersonalSort, { roleType, ids }), () => undefined)
  },
}

const lastRoleKey = () => {
  const user = storedText(StorageKeys.activeUserId)
  return user ? `im_quick_phrase_last_role_${user}` : ''
}
const categoryKey = (roleType: string) => {
  const user = storedText(StorageKeys.activeUserId)
  return user ? `im_quick_phrase_category_${user}_${roleType}` : ''
}

function createQuickPhraseStore(repository = quickPhraseRepository) {
  const panels = reactive(new Map<string, QuickPhrasePanel>())
  const requests = new Map<string, Promise<QuickPhrasePanel>>()
  let epoch = 0

  function eachRole(roleType: string, change: (role: QuickPhraseRole) => void): void {
    for (const panel of panels.values()) for (const role of panel.roles) if (role.roleType === roleType) change(role)
  }

  function setOrder(roleType: string, phrases: QuickPhrase[]): void {
    eachRole(roleType, (role) => {
      const byId = new Map(role.personal.map((p) => [p.id, p]))
      role.personal = phrases.map((p) => byId.get(p.id) ?? p)
    })
  }

  return {
    panels,
    cached(conversationId: string): QuickPhrasePanel | null {
      return panels.get(conversationId) ?? null
    },
    load(conversationId: string, kind: 'c2c' | 'group', peerId: string): Promise<QuickPhrasePanel> {
      const pending = requests.get(conversationId)
      if (pending) return pending
      const started = epoch
      const request = repository
        .panel(kind, peerId)
        .then((panel) => {
          if (started === epoch) panels.set(conversationId, panel)
          return panel
        })
        .finally(() => {
          if (requests.get(conversationId) === request) requests.delete(conversationId)
        })
      requests.set(conversationId, request)
      return request
    },
    initialRole(panel: QuickPhrasePanel | null): string | null {
      const key = lastRoleKey()
      return pickInitialRole(panel, key ? storage.get(key) : null)
    },
    rememberRole(roleType: string): void {
      const key = lastRoleKey()
      if (key && roleType) storage.set(key, roleType)
    },
    initialCategory(role: QuickPhraseRole | null): string | null {
      if (!role) return null
      const key = categoryKey(role.roleType)
      const stored = key ? storage.get(key) : null
      return stored && role.categories.includes(stored) ? stored : null
    },
    rememberCategory(roleType: string, category: string | null): void {
      const key = categoryKey(roleType)
      if (!key) return
      if (category) storage.set(key, category)
      else storage.remove(key)
    },
    async addPersonal(roleType: string, content: string, imageOssIds: string[]): Promise<QuickPhrase> {
      const phrase = await repository.add(roleType, content, imageOssIds)
      eachRole(roleType, (role) => (role.personal = [...role.personal, phrase]))
      return phrase
    },
    async editPersonal(roleType: string, phrase: QuickPhrase, content: string, imageOssIds: string[]): Promise<QuickPhrase> {
      const changed = await repository.edit(phrase, content, imageOssIds)
      eachRole(roleType, (role) => (role.personal = role.personal.map((p) => (p.id === phrase.id ? changed : p))))
      return changed
    },
    async deletePersonal(roleType: string, id: string): Promise<void> {
      await repository.delete(id)
      eachRole(roleType, (role) => (role.personal = role.personal.filter((p) => p.id !== id)))
    },
    /** Shows the new order at once and sends it; on failure the old order comes back and is sent again. */
    async sortPersonal(roleType: string, phrases: QuickPhrase[], previous: QuickPhrase[]): Promise<void> {
      setOrder(roleType, phrases)
      try {
        await repository.sort(roleType, phrases.map((p) => p.id))
      } catch (error) {
        setOrder(roleType, previous)
        void repository.sort(roleType, previous.map((p) => p.id)).catch(() => {})
        throw error
      }
    },
    reset(): void {
      epoch += 1
      panels.clear()
      requests.clear()
    },
  }
}

export const quickPhraseStore = createQuickPhraseStore()
export { createQuickPhraseStore }
export type QuickPhraseStore = ReturnType<typeof createQuickPhraseStore>
