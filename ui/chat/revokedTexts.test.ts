import { beforeEach, describe, expect, it } from 'vitest'
import { resetStorageForTests, storage, StorageKeys } from '../core/storage'
import type { ChatMessage } from '@/im'
import { clearRevokedTexts, rememberSentText, revokedTextFor } from './revokedTexts'

const sentAt = 1_800_000_000_000
const own = (extra: Partial<ChatMessage> = {}) => ({ messageID: 'm1', type: 'TIMTextElem', text: ' 原文 ', isSelf: true, timestampMs: sentAt, ...extra }) as ChatMessage

beforeEach(() => {
  resetStorageForTests()
  localStorage.clear()
  clearRevokedTexts()
  storage.set(StorageKeys.activeUserId, 'u1')
})

describe('re-edit texts', () => {
  it.each([
    [119_000, ' 原文 '],
    [120_000, ''],
  ])('%d ms after sending', (age, text) => {
    rememberSentText(own(), sentAt + 1000)
    expect(revokedTextFor(own({ isRevoked: true }), sentAt + age)).toBe(text)
  })

  it('drops expired texts from storage on the next write and keeps them per user', () => {
    rememberSentText(own(), sentAt)
    expect(storage.get('im_revoked_texts_u1')).toContain('原文')
    rememberSentText(own({ messageID: 'm2', timestampMs: sentAt + 200_000 }), sentAt + 200_000)
    expect(storage.get('im_revoked_texts_u1')).not.toContain('"m1"')
    storage.set(StorageKeys.activeUserId, 'u2')
    expect(revokedTextFor(own({ messageID: 'm2', isRevoked: true, timestampMs: sentAt + 200_000 }), sentAt + 200_500)).toBe('')
  })

  it('remembers only own text messages with an id and a text', () => {
    rememberSentText(own({ isSelf: false }), sentAt)
    rememberSentText(own({ messageID: '', text: 'x' }), sentAt)
    rememberSentText(own({ type: 'TIMImageElem' }), sentAt)
    expect(storage.get('im_revoked_texts_u1')).toBeNull()
  })
})
