import { describe, expect, it } from 'vitest'
import {
  imErrorMessageFromCode,
  normalizeSdkErrorMessage,
  valueAddedErrorMessage,
  valueAddedFeatureUnavailableMessage,
} from './errors'

describe('imErrorMessageFromCode', () => {
  it.each([
    [70001, '发送消息失败', '登录已过期，请重新登录'],
    [6208, '', '账号已在其他设备登录，请重新登录'],
    [7005, '发送图片失败', '文件过大：图片和语音不能超过 28MB，视频和文件不能超过 100MB'],
    [10017, '发送消息失败', '发送失败：你已被禁言，暂不可发言'],
    [10017, '禁言失败', '你已被禁言，暂不可发言'],
    [10010, '撤回消息失败', '发送失败：群聊不存在或已解散'],
    [10010, '邀请成员失败', '群聊不存在或已解散'],
    [10013, '邀请成员失败', '对方已经是群成员'],
    [10013, '加载聊天记录失败', null],
    [30525, '关注失败', '你已被对方拉黑'],
    [20007, '拉黑失败', '发送失败：对方已将你拉黑'],
    [140110, '翻译消息', '本月翻译额度已用完'],
    [140110, '发送消息失败', null],
    [140004, '语音转文字失败', '语音转文字请求过于频繁，请稍后重试'],
    [99999, '发送消息失败', null],
    [0, '发送消息失败', null],
    [Number.NaN, '发送消息失败', null],
    ['20003', '发送消息失败', '发送失败：对方账号无效或不存在'],
  ])('code %s for "%s" reads %s', (code, action, expected) => {
    expect(imErrorMessageFromCode(code, action)).toBe(expected)
  })
})

describe('normalizeSdkErrorMessage', () => {
  it.each([
    ['an SDK error with a table code', Object.assign(new Error('user is muted'), { code: 10017 }), '发送消息失败', '发送失败：你已被禁言，暂不可发言'],
    ['a record with an unknown code and English text', { code: 99999, message: 'internal error' }, '撤回消息失败', '撤回消息失败，请稍后重试（99999）'],
    ['a record with an unknown code and Chinese text', { code: 99999, message: '服务器繁忙' }, '撤回消息失败', '服务器繁忙'],
    ['an error object without a code', new Error('something broke'), '撤回消息失败', 'something broke'],
    ['a text without code saying forbidden to speak', 'Forbidden to speak in this group', '发送消息失败', '你已被禁言，暂不可发言'],
    ['a text with a code in it', 'request failed, code: 10010', '邀请成员失败', '群聊不存在或已解散'],
    ['a JSON text', '{"code":70002,"message":"sig invalid"}', '加载失败', '登录凭据无效，请重新登录'],
    ['an empty message', { message: '' }, '置顶失败', '置顶失败'],
    ['a group that does not exist', new Error('group does not exist'), '加载群资料', '群聊不存在或已解散'],
    ['a group that disallows invites', 'the group does not enable invite', '邀请成员失败', '当前群不允许邀请成员'],
    ['nothing at all', undefined, '删除消息失败', '删除消息失败'],
  ])('%s', (_name, error, label, expected) => {
    expect(normalizeSdkErrorMessage(error, label)).toBe(expected)
  })
})

describe('value-added features', () => {
  it('names the feature that is not enabled', () => {
    expect(valueAddedFeatureUnavailableMessage('消息翻译')).toBe('消息翻译为腾讯云增值服务，请确认已在控制台开通后再使用')
    expect(valueAddedFeatureUnavailableMessage()).toBe('该功能为腾讯云增值服务，请确认已在控制台开通后再使用')
    expect(valueAddedErrorMessage({ code: 140106 }, '翻译消息', '消息翻译')).toBe('消息翻译服务暂未开通')
    expect(valueAddedErrorMessage({ code: 1 }, '翻译消息', '消息翻译')).toBe('消息翻译为腾讯云增值服务，请确认已在控制台开通后再使用')
  })
})
