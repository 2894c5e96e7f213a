import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import type { ChatConversation, ChatMessage } from '@/im'
import { ConversationRefreshThrottle, buildConversationRow, formatConversationTime, mergeConversationRows, replaceConversationRows } from './conversationRows'
import { buildMessageMenuSections, isMuteActive, placeMenu } from './messageMenu'

const conv = (id: string, fields: Partial<ChatConversation> = {}): ChatConversation =>
  ({ id, kind: 'c2c', userId: id.slice(3), title: id, preview: '', previewBody: 'hi', unread: 0, pinned: false, muted: false, avatar: '', sortTimeMs: 1000, atInfoList: [], atMe: false, atAll: false, atInfoSynced: true, lastMessageIsWeakSignal: false, ...fields }) as ChatConversation

describe('rows', () => {
  it('sorts pinned first, then newest, then by id', () => {
    const rows = replaceConversationRows([], [conv('C2Cb', { sortTimeMs: 5 }), conv('C2Ca', { sortTimeMs: 5 }), conv('C2Cp', { pinned: true, sortTimeMs: 1 }), conv('C2Cn', { sortTimeMs: 9 })])
    expect(rows.map((row) => row.id)).toEqual(['C2Cp', 'C2Cn', 'C2Ca', 'C2Cb'])
  })

  it('a typing signal keeps the preview, unread and place of a row', () => {
    const old = replaceConversationRows([], [conv('C2Ca', { previewBody: 'hello', unread: 3, sortTimeMs: 10 })])
    const next = mergeConversationRows(old, [conv('C2Ca', { previewBody: '', unread: 0, sortTimeMs: 99, lastMessageIsWeakSignal: true })])
    expect([next[0].preview, next[0].unread, next[0].sortTimeMs]).toEqual(['hello', 3, 10])
  })

  it('keeps at-information when the new data has none', () => {
    const old = replaceConversationRows([], [conv('GROUPg', { kind: 'group', atInfoList: [{ type: 'at-me', sequence: 4 }], atMe: true })])
    const next = mergeConversationRows(old, [conv('GROUPg', { kind: 'group', atInfoList: [], atMe: false })])
    expect([next[0].atMe, next[0].atInfoList]).toEqual([true, [{ type: 'at-me', sequence: 4 }]])
  })

  it('prefixes group previews with the sender, not group life-cycle lines', () => {
    const row = (body: string) => buildConversationRow(conv('GROUPg', { kind: 'group', previewBody: body, lastMessageSenderNick: 'Ann' })).preview
    expect(row('hi')).toBe('Ann: hi')
    expect(row('群聊已解散')).toBe('群聊已解散')
  })
})

describe('formatConversationTime', () => {
  const at = (y: number, mo: number, d: number, h = 0, mi = 0) => new Date(y, mo - 1, d, h, mi).getTime()
  it.each([
    ['same day', at(2026, 3, 5, 8, 7), at(2026, 3, 5, 23, 0), '08:07'],
    ['just before midnight yesterday', at(2026, 3, 4, 23, 59), at(2026, 3, 5, 0, 1), '昨天'],
    ['two days ago', at(2026, 3, 3, 23, 59), at(2026, 3, 5, 0, 1), '03-03'],
    ['New Year: yesterday', at(2025, 12, 31, 22, 0), at(2026, 1, 1, 1, 0), '昨天'],
    ['New Year: last year', at(2025, 12, 30, 22, 0), at(2026, 1, 1, 1, 0), '2025-12-30'],
    ['no time', 0, at(2026, 1, 1), ''],
  ])('%s', (_name, ms, now, label) => expect(formatConversationTime(ms, now)).toBe(label))
})

describe('refresh throttle', () => {
  beforeEach(() => vi.useFakeTimers())
  afterEach(() => vi.useRealTimers())

  it('ten requests within a second make one refresh, at least 3 s after the previous one', () => {
    const refresh = vi.fn()
    const throttle = new ConversationRefreshThrottle(refresh, () => Date.now())
    throttle.schedule(80)
    vi.advanceTimersByTime(100)
    expect(refresh).toHaveBeenCalledTimes(1)
    for (let i = 0; i < 10; i += 1) {
      throttle.schedule(80)
      vi.advanceTimersByTime(90)
    }
    expect(refresh).toHaveBeenCalledTimes(1)
    vi.advanceTimersByTime(3000)
    expect(refresh).toHaveBeenCalledTimes(2)
  })
})

describe('message menus', () => {
  const now = 1_800_000_000_000
  const own = (ageS: number, extra: Partial<ChatMessage> = {}) => ({ messageID: 'm', type: 'TIMTextElem', text: 'hi', isSelf: true, status: 'success', timestampMs: now - ageS * 1000, ...extra }) as ChatMessage
  const ids = (message: ChatMessage, muteTarget: { muted: boolean } | null = null) =>
    buildMessageMenuSections({ message, canTranslateMessages: false, canVoiceToText: false, muteTarget, now }).flatMap((section) => section.items.map((item) => item.id))

  it.each([
    [119, true],
    [120, false],
  ])('revoke after %d s: %s', (age, offered) => expect(ids(own(age)).includes('revoke')).toBe(offered))

  it('offers no revoke for a failed message or one without an id', () => {
    expect(ids(own(5, { status: 'fail' }))).toEqual(['copy', 'reply', 'retry', 'delete'])
    expect(ids(own(5, { messageID: '' }))).not.toContain('revoke')
  })

  it('offers unmute for a member muted until a future time in seconds', () => {
    expect(isMuteActive(Math.floor(now / 1000) + 60, now)).toBe(true)
    const other = { ...own(5), isSelf: false }
    expect(ids(other, { muted: true })).toContain('unmute')
    expect(ids(other, { muted: false })).toContain('mute')
  })

  it.each([
    [Math.floor(now / 1000) - 2, false],
    [now - 2000, false],
    [500, true],
    [0, false],
  ])('mute time %d active: %s', (value, active) => expect(isMuteActive(value, now)).toBe(active))

  it('keeps the 204-pixel menu 12 pixels inside the area', () => {
    const sections = [{ key: 'primary' as const, items: [{ id: 'copy' as const, label: '复制', icon: 'copy', enabled: true }] }]
    expect(placeMenu(990, 10, sections, { left: 0, top: 0, width: 1000, height: 800 })).toEqual({ left: 1000 - 204 - 12, top: 14 })
  })
})
