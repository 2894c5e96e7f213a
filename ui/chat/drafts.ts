// One draft per conversation, kept while the user switches conversations, across restarts (per user in
// storage) and across devices (through the chat service's conversation draft).
import { reactive } from 'vue'
import { StorageKeys, storage, storedText } from '@/core/storage'
import { imService } from '@/im'

export interface DraftOps {
  getConversationDraft(conversationId: string): Promise<string>
  setConversationDraft(conversationId: string, text: string): Promise<void>
}

export interface DraftRow {
  id: string
  draftText?: string
}

export interface DraftComposer {
  /** The id of the open conversation ("" when none). */
  openId(): string
  composerText(): string
  setComposerText(text: string): void
}

function storageKey(): string | null {
  const user = storedText(StorageKeys.activeUserId)
  return user ? `${StorageKeys.imConversationDraftsPrefix}${user}` : null
}

function readStored(): Map<string, string> {
  const key = storageKey()
  const map = new Map<string, string>()
  if (!key) return map
  try {
    const parsed: unknown = JSON.parse(storage.get(key) ?? '{}')
    if (parsed && typeof parsed === 'object' && !Array.isArray(parsed)) {
      for (const [id, text] of Object.entries(parsed as Record<string, unknown>)) {
        if (typeof text === 'string' && text.trim()) map.set(id, text)
      }
    }
  } catch {
    // Unreadable drafts count as none.
  }
  return map
}

export function createDraftStore(ops: () => DraftOps) {
  const drafts = reactive(new Map<string, string>())
  const known = new Set<string>()

  function persist(): void {
    const key = storageKey()
    if (!key) return
    if (drafts.size === 0) storage.remove(key)
    else storage.set(key, JSON.stringify(Object.fromEntries(drafts)))
  }

  function write(id: string, text: string): void {
    void ops()
      .setConversationDraft(id, text)
      .catch(() => {})
  }

  return {
    drafts,
    /** Loads the stored drafts of the signed-in user. */
    load(): void {
      drafts.clear()
      known.clear()
      for (const [id, text] of readStored()) {
        drafts.set(id, text)
        known.add(id)
      }
    },
    saveDraft(conversationId: string, text: string): void {
      const id = conversationId.trim()
      if (!id) return
      const blank = !text.trim()
      if (!blank) {
        if (drafts.get(id) === text) return
        drafts.set(id, text)
      } else {
        if (!drafts.has(id)) return
        drafts.delete(id)
      }
      known.add(id)
      persist()
      write(id, blank ? '' : text)
    },
    draftFor(conversationId: string, composer?: DraftComposer): string {
      const id = conversationId.trim()
      if (!id) return ''
      if (!known.has(id)) {
        known.add(id)
        void ops()
          .getConversationDraft(id)
          .then((answer) => {
            if (!answer || !answer.trim() || drafts.has(id)) return
            drafts.set(id, answer)
            persist()
            if (composer && composer.openId() === id && !composer.composerText().trim()) composer.setComposerText(answer)
          })
          .catch(() => {})
      }
      return drafts.get(id) ?? ''
    },
    /** Drafts typed on another device arrive with the rows; they never overwrite a local or open one. */
    adoptRows(rows: readonly DraftRow[], openId: string): void {
      let changed = false
      for (const row of rows) {
        if (known.has(row.id) || !row.draftText || !row.draftText.trim()) continue
        known.add(row.id)
        if (drafts.has(row.id) || row.id === openId) continue
        drafts.set(row.id, row.draftText)
        changed = true
      }
      if (changed) persist()
    },
    /** Sign-out: the memory only; the stored drafts stay with their user. */
    clearMemory(): void {
      drafts.clear()
      known.clear()
    },
  }
}

export const draftStore = createDraftStore(() => imService)
