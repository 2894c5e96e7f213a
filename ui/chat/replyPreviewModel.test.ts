import { describe, expect, it } from 'vitest'
import type { ChatMessage } from '@/im'
import type { ReplyReference } from './replyReference'
import { replyPreviewLines } from './replyPreviewModel'

const ref = (abstract: string, kind: ReplyReference['kind'] = 'unknown', sender = '小鹿'): ReplyReference => ({ messageId: 'm1', sender, abstract, abstractText: abstract, kind })
const msg = (fields: Partial<ChatMessage>) => ({ messageID: 'm1', type: 'TIMTextElem', text: '', ...fields }) as ChatMessage

describe('reply preview lines', () => {
  it.each([
    ['missing text quote keeps the stored abstract', ref('明天几点开黑', 'text'), null, { kind: 'text', line: '明天几点开黑', footer: '' }],
    ['loaded text wins over a cut abstract', ref('明天几点', 'text'), msg({ text: '明天几点开黑？\n晚上八点' }), { kind: 'text', line: '明天几点开黑？\n晚上八点' }],
    ['revoked quoted message keeps the stored abstract', ref('图片', 'image'), msg({ isRevoked: true }), { kind: 'other', line: '图片' }],
    ['missing file strips the label', ref('文件：战绩.xlsx', 'file'), null, { kind: 'file', line: '战绩.xlsx' }],
    ['bare file label', ref('文件', 'file'), null, { kind: 'file', line: '文件' }],
    ['sticker label', ref('[表情]', 'other'), null, { kind: 'sticker', line: '表情', footer: '表情' }],
    ['card by abstract', ref('名片：阿九', 'other'), null, { kind: 'user-card', line: '阿九', footer: '个人名片' }],
    ['mini program by abstract', ref('小程序', 'other'), null, { kind: 'mini-program', line: '小程序', footer: '小程序' }],
    ['relay label', ref('合并转发', 'other'), null, { kind: 'relay', line: '聊天记录', footer: '聊天记录' }],
    ['loaded voice shows its length', ref('语音', 'voice'), msg({ type: 'TIMSoundElem', soundUrl: 'https://a/v.m4a', soundSecond: 4.6 }), { kind: 'voice', line: '语音 5″' }],
    ['blank sender', ref('你好', 'text', ''), null, { sender: '引用消息' }],
    ['markup stays text', ref('<img src=x onerror=alert(1)>', 'text'), null, { line: '<img src=x onerror=alert(1)>' }],
  ] as const)('%s', (_name, reply, target, expected) => {
    expect(replyPreviewLines(reply, target)).toMatchObject(expected)
  })
})
