import { describe, expect, it } from 'vitest'
import { requestData } from './apiCall'
import { ApiError } from './envelope'
import { HttpError } from './http'

describe('requestData', () => {
  it('reads the data of a successful envelope', async () => {
    await expect(requestData('兜底失败', async () => ({ data: { code: 200, data: { n: 2 } } }), (data) => (data as { n: number }).n * 10)).resolves.toBe(20)
  })

  it.each([
    ['a refusing envelope', async () => ({ data: { code: 500, msg: '余额不足' } }), () => 1, '余额不足'],
    ['a refusing envelope without text', async () => ({ data: { code: 500 } }), () => 1, '兜底失败'],
    ['a failed request', async () => Promise.reject(new HttpError('Network Error', { url: '/x' })), () => 1, '兜底失败'],
    ['a reader that throws', async () => ({ data: { code: 200, data: null } }), () => { throw new Error('格式异常') }, '格式异常'],
  ])('ends %s as an ApiError', async (_name, run, read, message) => {
    const failure = await requestData('兜底失败', run, read).catch((error: unknown) => error)
    expect(failure).toBeInstanceOf(ApiError)
    expect((failure as ApiError).message).toBe(message)
  })
})
