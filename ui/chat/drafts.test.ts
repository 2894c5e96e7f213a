import { beforeEach, describe, expect, it, vi } from 'vitest'
import { resetStorageForTests, storage, StorageKeys } from '@/core/storage'
import { createDraftStore, type DraftOps } from './drafts'

const KEY = 'im_conversation_drafts_u1'

function setup(serverDraft = '') {
  const ops = {
    getConversationDraft: vi.fn(async () => serverDraft),
    setConversationDraft: vi.fn(async () => {}),
  }
  const store = createDraftStore(() => ops as DraftOps)
  return { ops, store }
}

describe('drafts', () => {
  beforeEach(() => {
    resetStorageForTests()
    localStorage.clear()
    storage.set(StorageKeys.activeUserId, 'u1')
  })

  it('keeps a draft per user in storage and writes it through to the chat service', () => {
    const { ops, store } = setup()
    store.saveDraft('C2Cbob', 'hello ')
    expect(JSON.parse(storage.get(KEY) ?? '')).toEqual({ C2Cbob: 'hello ' })
    expect(ops.setConversationDraft).toHaveBeenCalledWith('C2Cbob', 'hello ')
    store.saveDraft('C2Cbob', 'hello ')
    expect(ops.setConversationDraft).toHaveBeenCalledTimes(1)
  })

  it('removes a blank draft, and the key with the last one', () => {
    const { ops, store } = setup()
    store.saveDraft('C2Cbob', 'x')
    store.saveDraft('C2Cbob', '   ')
    expect(storage.get(KEY)).toBeNull()
    expect(ops.setConversationDraft).toHaveBeenLastCalledWith('C2Cbob', '')
    store.saveDraft('C2Cann', '  ')
    expect(ops.setConversationDraft).toHaveBeenCalledTimes(2)
  })

  it('reads only non-blank strings back and survives unreadable JSON', () => {
    storage.set(KEY, JSON.stringify({ a: 'one', b: ' ', c: 3 }))
    const { store } = setup()
    store.load()
    expect([...store.drafts.entries()]).toEqual([['a', 'one']])
    storage.set(KEY, '{nope')
    store.load()
    expect(store.drafts.size).toBe(0)
  })

  it('adopts a draft from another device without overwriting a local or the open one', () => {
    const { store } = setup()
    store.saveDraft('C2Clocal', 'mine')
    store.adoptRows(
      [
        { id: 'C2Cother', draftText: 'from phone' },
        { id: 'C2Clocal', draftText: 'phone version' },
        { id: 'C2Copen', draftText: 'phone open' },
      ],
      'C2Copen',
    )
    expect(store.drafts.get('C2Cother')).toBe('from phone')
    expect(store.drafts.get('C2Clocal')).toBe('mine')
    expect(store.drafts.has('C2Copen')).toBe(false)
  })

  it('asks the chat service once for an unknown conversation and fills a blank open composer', async () => {
    const { ops, store } = setup('server text')
    let composer = ''
    const port = { openId: () => 'C2Cx', composerText: () => composer, setComposerText: (t: string) => (composer = t) }
    expect(store.draftFor('C2Cx', port)).toBe('')
    store.draftFor('C2Cx', port)
    await vi.waitFor(() => expect(composer).toBe('server text'))
    expect(ops.getConversationDraft).toHaveBeenCalledTimes(1)
  })

  it('clears the memory on sign-out and keeps the stored drafts', () => {
    const { store } = setup()
    store.saveDraft('C2Cbob', 'kept')
    store.clearMemory()
    expect(store.drafts.size).toBe(0)
    expect(storage.get(KEY)).not.toBeNull()
    store.load()
    expect(store.drafts.get('C2Cbob')).toBe('kept')
  })

  it('writes nothing without an active user', () => {
    storage.remove(StorageKeys.activeUserId)
    const { store } = setup()
    store.saveDraft('C2Cbob', 'x')
    expect(storage.keys().some((key) => key.startsWith('im_conversation_drafts_'))).toBe(false)
  })
})
