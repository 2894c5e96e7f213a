import { beforeEach, describe, expect, it } from 'vitest'
import { groupRepository } from './groupRepository'
import { serveAnswers, startSignedInHttp } from '@/core/testServer'

beforeEach(() => startSignedInHttp())

const group = { groupNo: 'ab12cd', imGroupId: 'g1', groupType: 'Community', groupName: ' 名 ', introduction: '', faceUrl: '' }

describe('groupRepository request shapes', () => {
  it.each([
    ['without isPublic, a game id is dropped', { groupName: 'n', memberUserIds: ['1', '2'], gameId: '7' }, { groupType: 'Community', groupName: 'n', memberUserIds: ['1', '2'] }],
    ['public with a game and an avatar', { groupName: 'n', memberUserIds: [], faceOssId: ' 9 ', isPublic: true, gameId: '7' }, { groupType: 'Community', groupName: 'n', memberUserIds: [], faceOssId: '9', isPublic: true, gameId: '7' }],
    ['a blank avatar is left out', { groupName: 'n', memberUserIds: [], faceOssId: '  ' }, { groupType: 'Community', groupName: 'n', memberUserIds: [] }],
  ])('create: %s', async (_name, input, body) => {
    const sent = serveAnswers({ 'POST /app/group': { code: 200, data: group } })
    const created = await groupRepository.create(input)
    expect(sent[0].body).toEqual(body)
    expect(created.groupName).toBe('名')
  })

  it('keeps every member id digit for digit', async () => {
    const sent = serveAnswers({ 'POST /app/group': { code: 200, data: group } })
    await groupRepository.create({ groupName: 'n', memberUserIds: ['1790000000000001002', '1790000000000000103'] })
    expect(sent[0].bodyText).toContain('"memberUserIds":["1790000000000001002","1790000000000000103"]')
  })

  it('fails a success without a chat group id', async () => {
    serveAnswers({ 'POST /app/group': { code: 200, data: { ...group, imGroupId: '' } } })
    await expect(groupRepository.create({ groupName: 'n', memberUserIds: [] })).rejects.toThrow('创建群聊失败')
  })

  it('syncProfile sends an empty name as given and no blank avatar', async () => {
    const sent = serveAnswers({ 'PUT /app/group/profile': { code: 200 } })
    await groupRepository.syncProfile({ imGroupId: ' g1 ', groupName: '', faceOssId: '   ' })
    expect(sent[0].body).toEqual({ imGroupId: 'g1', groupName: '' })
    await expect(groupRepository.syncProfile({ imGroupId: ' ', groupNo: '' })).rejects.toThrow('群号/groupId不能为空')
  })

  it.each([
    ['an empty msg stays empty for the caller', { code: 500, msg: '' }, ''],
    ['a text msg', { code: '500', msg: '没有权限' }, '没有权限'],
    ['no msg', { code: 500 }, '保存群公告失败'],
  ])('saveNotice failure: %s', async (_name, answer, message) => {
    serveAnswers({ 'PUT /app/group/notice': answer })
    const error = await groupRepository.saveNotice('g1', 'x').catch((e: Error) => e)
    expect((error as Error).message).toBe(message)
  })

  it('saveIntroduction trims and keeps the answer untrimmed', async () => {
    const sent = serveAnswers({ 'PUT /app/group/introduction': { code: '0', data: { text: ' 全文 ', imSummary: '摘要…' } } })
    expect(await groupRepository.saveIntroduction('g1', '  全文  ')).toEqual({ text: ' 全文 ', imSummary: '摘要…' })
    expect(sent[0].body).toEqual({ imGroupId: 'g1', text: '全文' })
    await expect(groupRepository.saveIntroduction(' ', 'x')).rejects.toThrow('groupId不能为空')
  })

  it('resolve reads the number out of an invite link; an empty input asks nothing', async () => {
    const sent = serveAnswers({ 'GET /app/group/resolve': { code: 200, data: group } })
    expect(await groupRepository.resolve('  ')).toBeNull()
    expect(sent).toHaveLength(0)
    await groupRepository.resolve('orvane://join?type=group&groupNo=ab12cd')
    expect(sent[0].query).toEqual({ groupNo: 'ab12cd' })
  })

  it.each([[null], [[1]], ['x']])('an answer %j maps to no record', async (data) => {
    serveAnswers({ 'GET /app/group/resolve': { code: 200, data } })
    expect(await groupRepository.resolve('1')).toBeNull()
  })
})
