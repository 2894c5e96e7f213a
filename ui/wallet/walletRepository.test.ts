import { afterEach, beforeEach, describe, expect, it } from 'vitest'
import { endSignedInHttp, serveReplies, startSignedInHttp } from '@/core/testServer'
import { ApiError } from '@/core/envelope'
import { membershipService } from './membership'
import { walletRepository } from './walletRepository'

type Answer = unknown | 'network'

function serve(answers: Record<string, Answer>): void {
  serveReplies((request, url) => {
    const answer = answers[`${request.method} ${url.pathname}`]
    return answer === undefined || answer === 'network' ? answer : { body: answer }
  })
}

beforeEach(() => {
  startSignedInHttp()
})

afterEach(() => {
  endSignedInHttp()
})

describe('bad answers of the wallet', () => {
  it.each([
    ['channels that are not a list', 'GET /app/wallet/recharge/channels', { code: 200, data: { code: 'alipay' } }, () => walletRepository.loadRechargeChannels(), '充值通道格式异常'],
    ['accounts that are not a list', 'GET /app/wallet/payout/accounts', { code: 200, data: 'x' }, () => walletRepository.loadPayoutAccounts(), '收款账户格式异常'],
    ['banks that are not a list', 'GET /app/wallet/payout/banks', { code: 200, data: null }, () => walletRepository.loadPayoutBanks(), '开户银行格式异常'],
    ['a recharge order without number', 'POST /app/wallet/recharge/create', { code: 200, data: { payStatus: 'pending', qrCode: 'q' } }, () => walletRepository.createRecharge({ amountCents: 100, channel: 'alipay', requestId: 'r1' }), '充值订单格式异常'],
    ['a membership order without number', 'GET /app/member/pay/order/MO1', { code: 200, data: { payStatus: 'paid' } }, () => membershipService.loadOrder('MO1'), '权益订单格式异常'],
    ['a refusal', 'POST /app/wallet/open', { code: 500, msg: '钱包功能暂未开放' }, () => walletRepository.open(), '钱包功能暂未开放'],
  ])('%s fails with its text', async (_name, route, body, run, message) => {
    serve({ [route]: body })
    const failure = await (run as () => Promise<unknown>)().catch((error: unknown) => error)
    expect(failure).toBeInstanceOf(ApiError)
    expect((failure as ApiError).message).toBe(message)
    expect((failure as ApiError).outcomeUnknown).toBe(false)
  })

  it('a network failure is an unknown outcome with the fallback text', async () => {
    serve({ 'POST /app/wallet/income/transfer': 'network' })
    await expect(walletRepository.transferIncomeToConsumption({ amountCents: 1, requestId: 'tr1', fundPassword: '123456' })).rejects.toMatchObject({
      message: '转入消费账户失败',
      code: -1,
      outcomeUnknown: true,
    })
  })

  it('keeps entries without a code out of the channel list and HTML in bank names as text', async () => {
    serve({
      'GET /app/wallet/recharge/channels': { code: 200, data: [{ channel: 'wechat' }, { name: '无代码' }, 3] },
      'GET /app/wallet/payout/banks': { code: 200, data: [' <b>银行</b> ', '', 7] },
    })
    expect(await walletRepository.loadRechargeChannels()).toEqual([{ code: 'wechat', name: 'wechat' }])
    expect(await walletRepository.loadPayoutBanks()).toEqual(['<b>银行</b>', '7'])
  })

  it('counts a channel answer that is not a list as no channels', async () => {
    serve({
      'GET /app/member/config': { code: 200, data: { vipLevels: [], plans: [] } },
      'GET /app/member/me': { code: 200, data: {} },
      'GET /app/member/pay/channels': { code: 200, data: { code: 'alipay' } },
    })
    expect((await membershipService.load()).channels).toEqual([])
  })

  it('fails the membership load on a status that is not an object', async () => {
    serve({
      'GET /app/member/config': { code: 200, data: {} },
      'GET /app/member/me': { code: 200, data: [] },
      'GET /app/member/pay/channels': { code: 200, data: [] },
    })
    await expect(membershipService.load()).rejects.toThrow('获取权益状态失败：对象格式异常')
  })
})
