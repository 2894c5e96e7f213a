import { describe, expect, it, vi } from 'vitest'
import { cutForLog, resetDiagnosticsForTests } from './diagnostics'
import { mergedSource } from './fields'
import { resolveGroupMessagePreview } from './previewText'
import { normalizeChatMessage } from './messageRecord'

const tip = (payload: object, extra: object = {}) => {
  const message = { type: 'TIMGroupTipElem', conversationID: 'GROUPg', payload, ...extra }
  return resolveGroupMessagePreview(message, mergedSource(message))
}

describe('group tip previews', () => {
  it.each([
    ['a kick named by a word', { operationType: 'MEMBER_KICKED_OUT', operatorID: 'boss', memberList: [{ nick: '甲' }, { userID: 'u2' }] }, 'boss将甲、u2踢出群组'],
    ['a join', { operationType: 1, userIDList: ['a', 'b'] }, '用户a、b加入了群聊'],
    ['an invitation', { operationType: 'INVITE', opMember: { nick: '老王' }, memberList: ['小李'] }, '老王邀请小李加入群组'],
    ['a new admin', { operationType: 4, operatorID: 'o', memberList: [{ nameCard: '队长' }] }, 'o将 队长 设置为管理员'],
    ['mute-all switched on', { operationType: 6, operatorID: 'o', groupChangeInfoList: [{ type: 6, boolValue: true }] }, 'o 开启全员禁言'],
    ['name and notice changed', { operationType: 6, operatorID: 'o', groupChangeInfoList: [{ type: 3, value: '新群' }, { type: 'NOTIFICATION', value: '周末开黑' }] }, 'o修改群名称为 新群 / 群公告为 周末开黑'],
    ['an avatar change', { operationType: 6, operatorID: 'o', groupChangeInfoList: [{ type: 3, value: 'x' }, { type: 1, value: 'https://a' }] }, 'o 修改了群头像'],
    ['a member muted', { operationType: 7, memberList: [{ userID: 'u1', nick: '甲' }], memberChangeInfoList: [{ userID: 'u1', muteTime: 60 }] }, '甲 被禁言'],
    ['an unknown numeric type', { operationType: 42 }, '系统消息 42'],
    ['nothing structured', {}, '群提示'],
  ])('reads %s', (_name, payload, expected) => {
    expect(tip(payload)).toBe(expected)
  })

  it('replaces a generic shown text and trims the avatar address', () => {
    expect(tip({}, { messageForShow: '群提示' })).toBe('群提示')
    expect(tip({ operationType: 2, operatorID: 'o' }, { messageForShow: '[群提示消息]' })).toBe('o退出群聊')
    expect(tip({}, { messageForShow: '阿九修改了群头像为 https://img/a.png' })).toBe('阿九修改了群头像')
  })
})

describe('message previews', () => {
  const ctx = { loginUserId: 'me' }
  it.each([
    [
      'an administrator revoke seen by its sender',
      { conversationID: 'GROUPg', from: 'me', type: 'TIMTextElem', isRevoked: true, payload: { text: 'x' }, cloudCustomData: '{"isRevoke":true,"revokeByAdmin":true}' },
      '管理员撤回了一条消息',
    ],
    ['a message still uploading', { conversationID: 'C2Cbob', from: 'me', type: 'TIMImageElem', status: 'unSend', payload: {} }, '发送中… [图片]'],
    ['a two-line location', { conversationID: 'C2Cbob', from: 'bob', type: 'TIMLocationElem', payload: { description: '\n  人民广场 \n上海市黄浦区' } }, '[位置] 人民广场'],
    ['a text with an address between words', { conversationID: 'C2Cbob', from: 'bob', type: 'TIMTextElem', payload: { text: '看看 https://a.b/c?d=1 这个' } }, '看看 这个'],
  ])('%s', (_n, raw, expected) => {
    expect(normalizeChatMessage(raw, ctx)?.previewText).toBe(expected)
  })

  it('keeps the tip of a group renamed to words that read like a creation note', () => {
    const renamed = {
      conversationID: 'GROUPg',
      type: 'TIMGroupTipElem',
      payload: { operationType: 6, operatorID: '群主', groupChangeInfoList: [{ type: 3, value: '群聊创建指南' }] },
    }
    expect(normalizeChatMessage(renamed, ctx)?.previewText).toBe('群主修改群名称为 群聊创建指南')
    const created = { conversationID: 'GROUPg', type: 'TIMGroupTipElem', messageForShow: '老王创建群聊', payload: { operationType: 1 } }
    expect(normalizeChatMessage(created, ctx)).toBeNull()
  })
})

describe('diagnostics', () => {
  it('warns about generic tips at most 12 times a page and cuts what it dumps', () => {
    resetDiagnosticsForTests()
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {})
    try {
      for (let i = 0; i < 13; i++) tip({})
      expect(warn).toHaveBeenCalledTimes(12)
      const cut = cutForLog({ list: Array.from({ length: 10 }, (_, i) => i), deep: { a: { b: { c: 1 } } } }) as Record<string, unknown>
      expect(cut.list).toEqual([0, 1, 2, 3, 4, 5, '… 4 more'])
      expect(cut.deep).toEqual({ a: { b: '[record]' } })
    } finally {
      warn.mockRestore()
    }
  })
})
