import { afterEach, beforeEach, describe, expect, it } from 'vitest'
import { connectHomeChat, resetHomeChatForTests } from '@/core/homeChat'
import { installFakeBridge, uninstallFakeBridge } from '@/core/shell/fake'
import { answerProfileUpdate } from './imProfileBridge'

beforeEach(() => resetHomeChatForTests())
afterEach(() => uninstallFakeBridge())

describe('the profile bridge', () => {
  it.each([
    ['without a chat session', () => {}, { ok: false, error: 'IM未登录，请先在主窗口完成登录' }],
    ['with a failing update', () => connectHomeChat({ isLoggedIn: () => true, updateMyProfile: async () => { throw new Error('') } }), { ok: false, error: '主窗口 IM 更新失败' }],
    ['with a working update', () => connectHomeChat({ isLoggedIn: () => true, updateMyProfile: async () => {} }), { ok: true }],
  ])('answers %s', async (_name, setup, answer) => {
    const fake = installFakeBridge()
    setup()
    await answerProfileUpdate({ requestId: 'r1', payload: { nick: 'n', gender: 7 } })
    await answerProfileUpdate({ requestId: '  ', payload: {} })
    expect(fake.callsOf('plugin:event|emit').map((call) => call.args)).toEqual([{ event: 'bv:im-profile-update-response', payload: { requestId: 'r1', ...answer } }])
  })
})
