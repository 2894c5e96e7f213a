// What the HR repository sends and how it reads unusual answers: missing ids, a contract that is not an
// object, an empty creation answer, absent relation objects and the server's 403.
import { describe, expect, it, vi } from 'vitest'
import { http, type HttpResponse } from '@/core/http'
import { hrWorkbenchRepository } from './hrWorkbenchRepository'
import { readHrApplication, readHrContract, readHrRelationDetail } from './hrRecords'

const answer = (data: unknown, code = 200): HttpResponse => ({ data: { code, msg: code === 200 ? '' : '没有人事工作台权限', data }, status: 200, headers: {}, config: { url: '' } }) as HttpResponse

describe('HR repository readers', () => {
  it.each([
    ['an application without id', () => readHrApplication({ applicationNo: 'RZ1' }), '申请ID 格式异常'],
    ['an intent without game', () => readHrApplication({ id: '1', intents: [{ id: '5' }] }), '游戏ID 格式异常'],
    ['a contract without application', () => readHrContract({ id: '8' }), '申请ID 格式异常'],
    ['a contract scope without game', () => readHrContract({ id: '8', applicationId: '1', scopes: [{ serviceType: 'COACHING' }] }), '合同游戏ID 格式异常'],
  ])('refuses %s', (_name, read, message) => {
    expect(read).toThrow(message)
  })

  it('reads an absent relation as empty and strict flags only as true', () => {
    const detail = readHrRelationDetail({ contracts: [{ contractNo: 'C1', renewalPending: 'true', canRequestRenewal: true, depositPaidAmount: '12.30' }] })
    expect(detail.relation.id).toBe('')
    expect(detail.member).toBeNull()
    expect(detail.contracts[0]).toMatchObject({ renewalPending: false, canRequestRenewal: true, depositPaidCents: 1230 })
  })
})

describe('HR repository calls', () => {
  it('leaves empty filters out of the application query and an empty reason out of the action', async () => {
    const get = vi.spyOn(http, 'get').mockResolvedValue(answer({ rows: [], total: 0 }))
    const post = vi.spyOn(http, 'post').mockResolvedValue(answer(null))
    await hrWorkbenchRepository.applications({ publicUserId: '  ', status: '' })
    await hrWorkbenchRepository.executeAction('7001', 'START_COMMUNICATION', 3, '  ')
    expect(get).toHaveBeenCalledWith('/app/staff/hr/applications', { params: { pageNum: 1, pageSize: 20 } })
    expect(post).toHaveBeenCalledWith('/app/staff/hr/applications/7001/actions', { action: 'START_COMMUNICATION', version: 3 })
  })

  it.each([
    ['null as no contract yet', null, null],
    ['a list as a broken answer', [], '初始合同格式异常'],
  ])('reads an initial contract answer of %s', async (_name, data, expected) => {
    vi.spyOn(http, 'get').mockResolvedValue(answer(data))
    const result = hrWorkbenchRepository.initialContract('7001')
    if (expected === null) await expect(result).resolves.toBeNull()
    else await expect(result).rejects.toThrow(expected)
  })

  it('refuses an empty creation answer and keeps the 403 of a refusal', async () => {
    vi.spyOn(http, 'post').mockResolvedValue(answer(''))
    const request = { applicationId: '7001', contractType: 'INITIAL' as const, startTime: '2026-12-16T00:00:00.000', endTime: '2026-12-16T23:59:59.000', attachmentOssIds: [] }
    await expect(hrWorkbenchRepository.createInitialContract('7001', request)).rejects.toThrow('合同ID格式异常')
    vi.spyOn(http, 'get').mockResolvedValue(answer(null, 403))
    await expect(hrWorkbenchRepository.summary()).rejects.toMatchObject({ forbidden: true, message: '没有人事工作台权限' })
  })
})
