import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { resetStorageForTests, storage, StorageKeys } from '@/core/storage'
import { acceptFiles, ATTACHMENT_LIMIT_NOTICE, attachmentKind, formatAttachmentSize } from './attachments'
import { clampComposerHeight, readComposerHeight, storedComposerHeight } from './composerHeight'
import { createImeState } from './imeState'
import { buildCandidates, decidePick, EVERYONE_CANDIDATE, memberCandidate, type MentionMember } from './mentionCandidates'
import { clipboardFiles, clipboardPlainText } from './paste'
import { enterOutcome, isMacKeyboard, shortcutHint, type EnterOutcome, type SendShortcut } from './sendKeys'
import { createTypingSignal, type TypingStatus } from './typingSignal'

function file(name: string, size: number, type = ''): File {
  return new File([new Uint8Array(size)], name, { type })
}

describe('Enter in the composer', () => {
  const key = (mods: string) => ({
    key: 'Enter',
    shiftKey: mods.includes('shift'),
    ctrlKey: mods.includes('ctrl'),
    metaKey: mods.includes('meta'),
    altKey: mods.includes('alt'),
  })
  const table: [string, SendShortcut, boolean, boolean, EnterOutcome][] = [
    ['', 'Enter', false, false, 'send'],
    ['shift', 'Enter', false, false, 'newline'],
    ['ctrl', 'Enter', false, false, 'newline'],
    ['meta', 'Enter', false, false, 'ignore'],
    ['meta', 'Enter', true, false, 'newline'],
    ['alt', 'Enter', false, false, 'ignore'],
    ['', 'Enter', false, true, 'compose'],
    ['', 'Ctrl+Enter', false, false, 'newline'],
    ['ctrl', 'Ctrl+Enter', false, false, 'send'],
    ['shift', 'Ctrl+Enter', false, false, 'newline'],
    ['ctrl+shift', 'Ctrl+Enter', false, false, 'ignore'],
    ['meta', 'Ctrl+Enter', true, false, 'send'],
    ['ctrl', 'Ctrl+Enter', true, false, 'ignore'],
    ['', 'Ctrl+Enter', true, false, 'newline'],
    ['ctrl', 'Ctrl+Enter', false, true, 'compose'],
  ]
  it.each(table)('%j in %s mode (mac %s, composing %s) → %s', (mods, mode, mac, composing, outcome) => {
    expect(enterOutcome(key(mods), mode, mac, composing)).toBe(outcome)
  })

  it.each([
    ['Linux x86_64', false],
    ['MacIntel', true],
    ['Win32', false],
    ['iPad', true],
  ])('the keyboard of %s is a Mac keyboard: %s', (platform, mac) => {
    expect(isMacKeyboard(platform)).toBe(mac)
  })

  it('writes the hint with the keyboard modifier', () => {
    expect(shortcutHint('Ctrl+Enter', false)).toBe('Ctrl + Enter 发送 · Enter 换行')
    expect(shortcutHint('Enter', true)).toBe('Enter 发送 · ⌘ + Enter 换行')
  })
})

describe('input method composition', () => {
  it.each([
    ['a key while composing', true, { isComposing: false, keyCode: 13 }, 'composing'],
    ['the key Chromium marks as composing', false, { isComposing: true }, 'composing'],
    ['the key WebKit sends after compositionend', false, { isComposing: false, keyCode: 229 }, 'tail'],
    ['an Enter right after a commit', false, { isComposing: false, keyCode: 13 }, 'none'],
  ] as const)('%s: %s', (_name, composing, key, phase) => {
    const ime = createImeState()
    ime.start()
    if (!composing) ime.end()
    expect(ime.keyPhase(key)).toBe(phase)
  })
})

describe('paste', () => {
  const clip = (types: Record<string, string>, files: File[] = []) => ({ files, items: [], getData: (type: string) => types[type] ?? '' })

  it.each([
    [{ 'text/html': '<img src=x onerror=alert(1)>hi', 'text/plain': 'hi' }, 'hi'],
    [{ 'text/plain': 'a\r\nb\r\n' }, 'a\nb\n'],
    [{ 'text/plain': 'x\u200by' }, 'xy'],
    [{ 'text/html': '<b>only html</b>' }, ''],
  ])('takes only the plain text of %j', (types, text) => {
    expect(clipboardPlainText(clip(types))).toBe(text)
  })

  it('takes files from the file list, else from file items', () => {
    const a = file('a.png', 3, 'image/png')
    expect(clipboardFiles(clip({}, [a]))).toEqual([a])
    const items = [{ kind: 'string', getAsFile: () => null }, { kind: 'file', getAsFile: () => a }]
    expect(clipboardFiles({ files: [], items, getData: () => '' })).toEqual([a])
  })
})

describe('mention candidates', () => {
  const members: MentionMember[] = [
    { userID: 'u10', nick: 'a10' },
    { userID: 'u2', nick: 'a2' },
    { userID: 'me', nick: 'Me' },
    { userID: 'u3', nick: 'bob', nameCard: 'Bobby' },
    { userID: 'u2', nick: 'a2 again' },
    { userID: 'u4', nameCard: '<i>x</i>' },
  ]

  it('orders digits as numbers, leaves the user out and de-duplicates', () => {
    const list = buildCandidates(members, { query: '', selfUserId: 'me', canMentionAll: false })
    expect(list.map((c) => c.label)).toEqual(['<i>x</i>', 'a2', 'a10', 'Bobby'])
  })

  it.each([
    ['bob', false, ['Bobby']],
    ['BOB', false, ['Bobby']],
    ['u1', false, ['a10']],
    ['', true, ['所有人', '<i>x</i>', 'a2', 'a10', 'Bobby']],
    ['al', true, ['所有人']],
    ['所有', true, ['所有人']],
    ['zz', true, []],
  ])('query %j (manager %s)', (query, manager, labels) => {
    expect(buildCandidates(members, { query, selfUserId: 'me', canMentionAll: manager }).map((c) => c.label)).toEqual(labels)
  })

  it('offers at most 80 candidates', () => {
    const many = Array.from({ length: 120 }, (_, i) => ({ userID: `u${i}`, nick: `n${i}` }))
    expect(buildCandidates(many, { query: '', selfUserId: '', canMentionAll: true })).toHaveLength(80)
  })

  it('builds label, subtitle and query text', () => {
    expect(memberCandidate({ userID: 'U3', nick: 'bob', nameCard: 'Bobby' })).toMatchObject({ label: 'Bobby', subtitle: 'bob', queryText: 'bobby\nbob\nu3' })
    expect(memberCandidate({ userID: 'u5', nick: 'same', nameCard: 'same' }).subtitle).toBe('')
  })

  const lee = memberCandidate({ userID: 'user1234', nick: 'Lee' })
  it.each([
    ['a new member', { userIds: new Set<string>(), labels: [], memberChipCount: 0 }, { ok: true, label: 'Lee' }],
    ['a member already present', { userIds: new Set(['user1234']), labels: ['Lee'], memberChipCount: 1 }, { ok: false, notice: '已添加该提醒' }],
    ['a second Lee', { userIds: new Set(['other']), labels: ['Lee'], memberChipCount: 1 }, { ok: true, label: 'Lee(1234)' }],
    ['the 31st member', { userIds: new Set<string>(), labels: [], memberChipCount: 30 }, { ok: false, notice: '一次最多提醒 30 人' }],
  ])('%s', (_name, present, decision) => {
    expect(decidePick(lee, present)).toEqual(decision)
  })

  it('always accepts everyone', () => {
    expect(decidePick(EVERYONE_CANDIDATE, { userIds: new Set(), labels: ['所有人'], memberChipCount: 30 })).toEqual({ ok: true, label: '所有人' })
  })
})

describe('typing signal', () => {
  beforeEach(() => vi.useFakeTimers())
  afterEach(() => vi.useRealTimers())

  it('sends one "typing" per 3 s while typing and "stopped" 5 s after the last change', () => {
    const sent: TypingStatus[] = []
    const signal = createTypingSignal((status) => sent.push(status))
    const target = { conversationId: 'C2Cbob', userId: 'bob' }
    for (let i = 0; i < 10; i += 1) {
      signal.changed(`text ${i}`, target)
      vi.advanceTimersByTime(1000)
    }
    expect(sent.filter((s) => s.isTyping)).toHaveLength(4)
    expect(sent.some((s) => !s.isTyping)).toBe(false)
    vi.advanceTimersByTime(3999)
    expect(sent.some((s) => !s.isTyping)).toBe(false)
    vi.advanceTimersByTime(1)
    expect(sent[sent.length - 1]).toEqual({ ...target, isTyping: false })
    expect(sent.filter((s) => !s.isTyping)).toHaveLength(1)
  })

  it('stops at once when the text becomes blank or the chat is not one-to-one', () => {
    const sent: TypingStatus[] = []
    const signal = createTypingSignal((status) => sent.push(status))
    signal.changed('a', { conversationId: 'C2Cbob', userId: 'bob' })
    signal.changed('  ', { conversationId: 'C2Cbob', userId: 'bob' })
    signal.changed('b', null)
    expect(sent.map((s) => s.isTyping)).toEqual([true, false])
  })
})

describe('attachments', () => {
  it('keeps 9 of 12 dropped files and shows the limit once', () => {
    const files = Array.from({ length: 12 }, (_, i) => file(`p${i}.png`, 10, 'image/png'))
    const result = acceptFiles(files, 0)
    expect(result.accepted).toHaveLength(9)
    expect(result.limitReached).toBe(true)
    expect(ATTACHMENT_LIMIT_NOTICE).toBe('一次最多发送 9 个附件')
  })

  it('refuses an empty file with its name and a full-width colon', () => {
    const result = acceptFiles([file('empty.txt', 0), file('ok.txt', 1)], 0)
    expect(result.errors).toEqual(['empty.txt：文件为空，无法发送'])
    expect(result.accepted.map((f) => f.name)).toEqual(['ok.txt'])
  })

  it('accepts nothing with no room left', () => {
    expect(acceptFiles([file('a.txt', 1)], 9)).toEqual({ accepted: [], errors: [], limitReached: true })
  })

  it.each([
    ['a.PNG', 'image/png', 'image'],
    ['clip.mov', '', 'video'],
    ['clip.webm', 'video/webm', 'file'],
    ['icon.svg', 'image/svg+xml', 'file'],
    ['doc.pdf', 'application/pdf', 'file'],
  ])('%s is sent as %s', (name, type, kind) => {
    expect(attachmentKind(file(name, 1, type))).toBe(kind)
  })

  it.each([
    [512, '512 B'],
    [2048, '2.0 KB'],
    [3 * 1024 * 1024, '3.0 MB'],
  ])('%i bytes read %s', (bytes, text) => {
    expect(formatAttachmentSize(bytes)).toBe(text)
  })
})

describe('composer height', () => {
  beforeEach(() => resetStorageForTests())

  it.each([
    [null, 172],
    ['', 172],
    ['abc', 172],
    ['-5', 172],
    ['0', 172],
    ['100', 172],
    ['200', 200],
    ['10000', 258],
  ])('a stored %j applies as %i with a base of 172', (raw, height) => {
    expect(storedComposerHeight(raw, 172)).toBe(height)
  })

  it('reads the one key shared by every account', () => {
    storage.set(StorageKeys.uiComposerHeightPrefix, '10000')
    expect(readComposerHeight(180)).toBe(270)
    expect(clampComposerHeight(Number.NaN, 180)).toBe(180)
  })
})
