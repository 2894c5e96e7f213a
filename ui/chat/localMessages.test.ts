import { describe, expect, it } from 'vitest'
import type { ChatMessage } from '@/im'
import { businessConversationId, errorText, extensionOf, keepCached } from './localMessages'

const message = (extra: Partial<ChatMessage> = {}) =>
  ({ messageID: 'm', fileName: '', fileSize: 0, fileUrl: '', soundUrl: '', soundSecond: 0, videoUrl: '', videoSecond: 0, videoSnapshotUrl: '', videoSnapshotWidth: 0, videoSnapshotHeight: 0, localCustomData: '', ...extra }) as ChatMessage

describe('the SDK message merged with the placeholder', () => {
  it('keeps the cached facts where the SDK has none, and the SDK facts where it has them', () => {
    const cached = message({ fileName: 'a.mp4', fileSize: 9, videoSecond: 7, localCustomData: '{"x":1}' })
    const next = message({ messageID: 'sdk', fileSize: 12 })
    expect(keepCached(cached, next)).toMatchObject({ messageID: 'sdk', fileName: 'a.mp4', fileSize: 12, videoSecond: 7, localCustomData: '{"x":1}' })
  })

  it.each([
    ['a local video while the SDK has no cover yet', 'blob:local', 'https://cdn/v.mp4', '', 'blob:local'],
    ['the SDK address once the cover is there', 'blob:local', 'https://cdn/v.mp4', 'https://cdn/cover.jpg', 'https://cdn/v.mp4'],
    ['the cached address when the SDK has none', 'https://old/v.mp4', '', '', 'https://old/v.mp4'],
    ['the SDK address over a cached remote one', 'https://old/v.mp4', 'https://cdn/v.mp4', '', 'https://cdn/v.mp4'],
  ])('plays %s', (_name, cachedUrl, sdkUrl, sdkCover, expected) => {
    expect(keepCached(message({ videoUrl: cachedUrl }), message({ videoUrl: sdkUrl, videoSnapshotUrl: sdkCover })).videoUrl).toBe(expected)
  })

  it('answers the SDK message itself when nothing was cached', () => {
    const next = message({ messageID: 'sdk' })
    expect(keepCached(null, next)).toBe(next)
  })
})

describe('small readers', () => {
  it.each([
    ['a.PNG', 'png'],
    ['archive.tar.gz', 'gz'],
    ['.hidden', ''],
    ['trailing.', ''],
    ['none', ''],
  ])('reads the extension of %s', (name, expected) => {
    expect(extensionOf(name)).toBe(expected)
  })

  it.each([
    [{ id: 'GROUPg1', kind: 'group' as const }, undefined, 'group_g1'],
    [{ id: 'C2Cbob', kind: 'c2c' as const, userId: 'bob' }, undefined, 'c2c_bob'],
    [{ id: 'C2Cbob', kind: 'c2c' as const, userId: 'bob' }, 'carol', 'c2c_carol'],
  ])('names %o with peer %s on the server as %s', (conversation, peer, expected) => {
    expect(businessConversationId(conversation, peer)).toBe(expected)
  })

  it.each([
    [new Error('网络错误'), '网络错误'],
    [new Error('  '), '发送失败'],
    ['服务繁忙', '服务繁忙'],
    [{ code: 1 }, '发送失败'],
  ])('shows %o as %s', (error, expected) => {
    expect(errorText(error, '发送失败')).toBe(expected)
  })
})
