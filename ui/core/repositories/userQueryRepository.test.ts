import { beforeEach, describe, expect, it } from 'vitest'
import { serveAnswers, startSignedInHttp } from '@/core/testServer'
import { userQueryRepository } from './userQueryRepository'

beforeEach(() => startSignedInHttp())

const answer = (data: unknown) => ({ 'GET /app/user/query': { code: 200, data } })

describe('userQueryRepository.query', () => {
  it.each([
    ['only a type', { type: 'id' }],
    ['blank criteria', { id: '  ', username: '', keyword: null }],
  ])('answers null without a request for %s', async (_name, criteria) => {
    const sent = serveAnswers({})
    expect(await userQueryRepository.query(criteria)).toBeNull()
    expect(sent).toHaveLength(0)
  })

  it('sends the trimmed non-empty criteria', async () => {
    const sent = serveAnswers(answer({ id: 1 }))
    await userQueryRepository.query({ id: ' 17 ', type: 'id', phone: ' ' })
    expect(sent[0].query).toEqual({ id: '17', type: 'id' })
  })

  it.each([
    ['vip_active "YES"', { vip_active: 'YES' }, 'vipActive', true],
    ['vip_active "no"', { vip_active: 'no' }, 'vipActive', false],
    ['vip_active ""', { vip_active: '', vipActive: true }, 'vipActive', undefined],
    ['vipActive boolean', { vipActive: true }, 'vipActive', true],
    ['vip_level "3" beside vipLevel 5', { vip_level: '3', vipLevel: 5 }, 'vipLevel', 3],
    ['vip_level null beside vipLevel 5', { vip_level: null, vipLevel: 5 }, 'vipLevel', 5],
    ['is_premium_id 1', { is_premium_id: 1 }, 'isPremiumId', '1'],
    ['user_level "12级"', { user_level: '12级' }, 'userLevel', 12],
    ['age "abc"', { age: 'abc' }, 'age', undefined],
    ['an empty snake_case cover hides the camelCase one', { profile_card_cover: '', profileCardCover: 'https://x/c.png' }, 'profileCardCover', undefined],
    ['avatar ""', { avatar: '' }, 'avatar', undefined],
  ])('%s', async (_name, data, field, expected) => {
    serveAnswers(answer({ id: 1, ...data }))
    const profile = await userQueryRepository.query({ id: '1' })
    expect((profile as unknown as Record<string, unknown>)[field]).toEqual(expected)
  })

  it('keeps a 19-digit id exact and trims the texts', async () => {
    serveAnswers({ 'GET /app/user/query': '{"code":200,"data":{"id":1790000000000001001,"username":" 888888 ","nickname":" 陈澈 "}}' })
    expect(await userQueryRepository.query({ id: '1790000000000001001' })).toEqual({ id: '1790000000000001001', username: '888888', nickname: '陈澈' })
  })

  it.each([
    ['null', null],
    ['an array', [{ id: 1 }]],
    ['a text', 'x'],
  ])('answers null for data %s', async (_name, data) => {
    serveAnswers(answer(data))
    expect(await userQueryRepository.query({ id: '1' })).toBeNull()
  })

  it.each([
    [{ code: 500, msg: '用户不存在' }, '用户不存在'],
    [{ code: '500', msg: ' ' }, '查询用户资料失败'],
    [{ msg: 'no code' }, 'no code'],
  ])('fails with the message of %j', async (body, text) => {
    serveAnswers({ 'GET /app/user/query': body })
    await expect(userQueryRepository.query({ id: '1' })).rejects.toThrow(text)
  })
})
