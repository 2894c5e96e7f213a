import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { ApiError } from '@/core/envelope'
import { http } from '@/core/http'
import { completeness, contractStateText, deskNotice, deskSubtitle, nextStepText, overviewBanner, statusChip, canEdit, displayName, levelText, statusWord } from './deskRules'
import { readProviderConsole, readEntitlement, type ProviderConsole } from './providerConsole'
import {
  amountDueCents,
  clientRequestId,
  mintClientRequestId,
  contractStatusChip,
  fileNameOfUrl,
  formatDepositCents,
  gracePreselection,
  graceTickProblem,
  isEndingSoon,
  isPictureUrl,
  normalizeHexColor,
  planContractFiles,
  readContractDeposit,
  readRenewalContractId,
  renewalActionText,
  scopeText,
} from './contractRecords'
import { depositPaidText } from './contractRecords'
import { providerContractRepository } from './providerContractRepository'

const NOW = new Date(2026, 5, 10, 15, 30)
const inDays = (days: number) => new Date(2026, 5, 10 + days, 9, 0)

function contract(patch: Record<string, unknown> = {}): Record<string, unknown> {
  return { contractNo: 'C1', status: 'ACTIVE', effective: true, expiring: false, expired: false, renewalPending: false, endTime: inDays(40).getTime(), ...patch }
}

function consoleOf(options: { status?: string; disableReason?: string; contracts?: readonly Record<string, unknown>[]; accept?: string; orderFull?: boolean; shop?: Record<string, unknown> | null; skill?: string } = {}): ProviderConsole {
  const contracts = options.contracts ?? [contract()]
  return readProviderConsole({
    profile: { status: options.status ?? 'ACTIVE', disableReason: options.disableReason ?? '', acceptStatus: options.accept ?? 'BOOKABLE', orderFull: options.orderFull ?? false, skillText: options.skill ?? '', version: 1 },
    contracts,
    contract: contracts[0] ?? null,
    shop: options.shop === undefined ? { status: 'PUBLISHED' } : options.shop,
  })
}

describe('desk rules', () => {
  it.each([
    ['active, bookable', {}, { chip: '可预约', tone: 'accent', subtitle: '合同有效', notice: '', banner: '', writable: true }],
    ['active, instant', { accept: 'INSTANT' }, { chip: '秒接单', tone: 'success', subtitle: '合同有效', notice: '', banner: '', writable: true }],
    ['order full beats busy', { accept: 'BUSY', orderFull: true }, { chip: '已接满', tone: 'warning', subtitle: '合同有效', notice: '', banner: '', writable: true }],
    [
      'expiring in 3 days',
      { contracts: [contract({ expiring: true, endTime: inDays(3).getTime() })] },
      { chip: '可预约', tone: 'accent', subtitle: '合同临期，剩余 3 天', notice: '合同临期，剩余 3 天', banner: '', writable: true },
    ],
    [
      'renewal pending',
      { contracts: [contract({ renewalPending: true })] },
      { chip: '可预约', tone: 'accent', subtitle: '合同续约处理中', notice: '合同续约处理中', banner: '', writable: true },
    ],
    [
      'only an expired contract',
      { contracts: [contract({ status: 'EXPIRED', effective: false, expired: true })] },
      { chip: '合同到期', tone: 'warning', subtitle: '合同到期，经营功能暂停', notice: '合同到期，经营功能暂停', banner: '合同到期，经营功能暂停。现有档案、店铺和套餐仍可查看，续约生效后恢复写操作。', writable: false },
    ],
    ['no contract at all', { contracts: [] }, { chip: '合同到期', tone: 'warning', subtitle: '暂无有效合同，经营功能暂停', notice: '暂无有效合同，经营功能暂停', banner: '合同到期，经营功能暂停。现有档案、店铺和套餐仍可查看，续约生效后恢复写操作。', writable: false }],
    [
      'disabled for quality',
      { status: 'DISABLED', disableReason: 'QUALITY_VIOLATION' },
      { chip: '已停用', tone: 'danger', subtitle: '大神档案已被运营停用', notice: '大神档案已被运营停用', banner: '该大神档案因服务质量考核未达标已被清退，相关服务合同已终止，保证金将按规则进入观察期后退还。现有档案、店铺和套餐仍可查看，编辑、保存及提交操作已关闭。', writable: false },
    ],
    [
      'disabled, contract expired',
      { status: 'DISABLED', disableReason: 'CONTRACT_EXPIRED' },
      { chip: '已停用', tone: 'danger', subtitle: '大神档案已被运营停用', notice: '大神档案已被运营停用', banner: '服务合同已到期，大神档案已暂停。续约生效后将自动恢复。现有档案、店铺和套餐仍可查看，编辑、保存及提交操作已关闭。', writable: false },
    ],
  ] as const)('%s', (_name, options, expected) => {
    const data = consoleOf(options)
    expect(statusChip(data)).toEqual({ text: expected.chip, tone: expected.tone })
    expect(deskSubtitle(data, NOW)).toBe(expected.subtitle)
    expect(deskNotice(data, NOW)).toBe(expected.notice)
    expect(overviewBanner(data)).toBe(expected.banner)
    expect(canEdit(data)).toBe(expected.writable)
  })

  it('says "合同即将到期" for an expiring contract without an end time', () => {
    expect(contractStateText(readProviderConsole({ contract: contract({ expiring: true, endTime: null }) }).contract!, NOW)).toBe('合同即将到期')
  })

  it.each([
    ['published shop with tags only', { status: 'PUBLISHED', tags: ['a'] }, '', 40, '换一张专属封面'],
    ['preset "default" is no cover', { status: 'PUBLISHED', coverAssetId: 'default' }, '', 20, '换一张专属封面'],
    ['an uploaded cover counts', { status: 'PUBLISHED', coverOssId: '77', media: [{ ossId: '1', url: 'https://x/1.png' }] }, '打野', 80, '添加主页标签'],
    ['unpublished', { status: 'DRAFT', coverAssetId: 'neon' }, '', 20, '发布大神主页'],
  ])('completeness: %s', (_name, shop, skill, percent, next) => {
    const result = completeness(consoleOf({ shop, skill }))
    expect(result.percent).toBe(percent)
    expect(result.next?.label).toBe(next)
  })

  it('words the next step', () => {
    expect(nextStepText(consoleOf({ shop: { status: 'PUBLISHED', tags: ['a'] } }))).toBe('下一步：换一张专属封面 · 主页完整度 40%')
    expect(nextStepText(consoleOf({ shop: null }))).toBe('下一步：发布大神主页，发布后才会出现在大神列表')
  })

  it('reads missing console fields as the defaults, names as text', () => {
    const data = readProviderConsole({ profile: { displayName: ' <b>x</b> ', homeListVisible: '0', acceptStatus: 'weird' }, packages: [{ id: '1', minVipLevel: 3 }] })
    expect(displayName(data)).toBe('<b>x</b>')
    expect(displayName(readProviderConsole({}))).toBe('Orvane大神')
    expect(data.profile?.homeListVisible).toBe(false)
    expect(data.profile?.acceptStatus).toBe('BOOKABLE')
    expect(levelText(data.packages[0])).toBe('VIP 3')
    expect(statusWord('')).toBe('待完善')
    expect(statusWord('PENDING_REVIEW')).toBe('审核中')
  })

  it('reads the entitlement leniently and blocks a provider whose membership is required', () => {
    const entitlement = readEntitlement({ provider: true, memberRequired: true, vipActive: 'no', maxGames: 'x', grace: { id: 61, targetMaxGames: '1', version: 2 } })
    expect(entitlement).toMatchObject({ vipActive: false, blockedByMembership: true, maxGames: 0, grace: { id: '61', targetMaxGames: 1, version: 2 } })
    expect(readEntitlement({ vipActive: 'Y' }).vipActive).toBe(true)
  })
})

describe('contract helpers', () => {
  it.each([
    [' #7c3aed ', '#7c3aed'],
    ['0xFF7C3AED', '#7C3AED'],
    ['#12345', ''],
    ['red', ''],
    [null, ''],
  ])('normalizeHexColor(%s) = %s', (value, expected) => {
    expect(normalizeHexColor(value)).toBe(expected)
  })

  it.each([
    [{ contractId: '000' }, null],
    [{ id: '812' }, '812'],
    ['812', '812'],
    [{ contractId: 812 }, '812'],
    [{}, null],
  ])('renewal id of %j', (answer, expected) => {
    if (expected === null) expect(() => readRenewalContractId(answer)).toThrow('续约合同编号格式异常')
    else expect(readRenewalContractId(answer)).toBe(expected)
  })

  it.each([
    ['gaps "30.5", 0, −20', { scopes: [{ gapAmount: '30.5' }, { gapAmount: 0 }, { gapAmount: -20 }] }, '¥30.50'],
    ['gaps 0.1 and 0.2', { scopes: [{ gapAmount: 0.1 }, { gapAmount: 0.2 }] }, '¥0.30'],
    ['required 500, paid 800', { requiredAmount: 500, paidAmount: '800' }, '¥0.00'],
    ['the number 19.99', { requiredAmount: 19.99 }, '¥19.99'],
    ['not a number', { requiredAmount: 'abc' }, '¥0.00'],
    ['huge', { requiredAmount: '90071992547409.91' }, '¥90071992547409.91'],
  ])('amount due: %s', (_name, raw, expected) => {
    expect(formatDepositCents(amountDueCents(readContractDeposit(raw)))).toBe(expected)
  })

  it('words the paid text with the excess', () => {
    expect(depositPaidText(5000)).toBe('保证金已缴纳，其中 ¥50.00 已无需缴纳，退回收益账户')
    expect(depositPaidText(0)).toBe('保证金已缴纳')
  })

  it('keeps 19-digit ids and names as text', () => {
    const deposit = readContractDeposit({ contractNo: '2064607111729684481', scopes: [{ gameName: '<img onerror=x>' }] })
    expect(deposit.contractNo).toBe('2064607111729684481')
    expect(deposit.scopes[0].gameName).toBe('<img onerror=x>')
  })

  it('preselects the grace directions within both limits and refuses more', () => {
    const directions = [
      { gameId: 'A', serviceType: 'COACHING' },
      { gameId: 'A', serviceType: 'COMPANION' },
      { gameId: 'B', serviceType: 'COACHING' },
    ]
    expect(gracePreselection(directions, 1, 1)).toEqual(['A:COACHING'])
    expect(gracePreselection(directions, 2, 2)).toEqual(['A:COACHING', 'A:COMPANION', 'B:COACHING'])
    expect(graceTickProblem(directions, ['A:COACHING'], directions[2], 1, 1)).toBe('最多保留 1 个游戏')
    expect(graceTickProblem(directions, ['A:COACHING'], directions[1], 1, 1)).toBe('每个游戏最多保留 1 个服务')
  })

  it('plans dropped contract files', () => {
    const files = [...Array.from({ length: 9 }, (_, i) => ({ name: `p${i}.png`, type: 'image/png' })), { name: 'x.docx', type: 'application/msword' }]
    expect(planContractFiles(files, 0)).toEqual({ accepted: files.slice(0, 9), warning: '只能上传合同照片或 PDF 文件' })
    expect(planContractFiles([{ name: 'a.PDF', type: '' }], 8).accepted).toHaveLength(1)
    expect(planContractFiles(files, 9).warning).toBe('申请人合同副本最多添加 9 个附件')
    expect(planContractFiles(files.slice(0, 3), 7)).toMatchObject({ warning: '申请人合同副本最多添加 9 个附件' })
  })

  it('names contract files and tells pictures apart', () => {
    const url = 'https://f.test/a/%E5%90%88%E5%90%8C.pdf?sig=1.png'
    expect(fileNameOfUrl(url)).toBe('合同.pdf')
    expect(isPictureUrl(url)).toBe(false)
    expect(isPictureUrl('https://f.test/x.HEIC#y')).toBe(true)
    expect(fileNameOfUrl('https://f.test/%E0%A4%A')).toBe('https://f.test/%E0%A4%A')
  })

  it('words statuses, scopes and the renewal action', () => {
    expect(contractStatusChip('APPROVED')).toEqual({ text: '待生效', tone: 'warning' })
    expect(contractStatusChip('WHATEVER')).toEqual({ text: '处理中', tone: 'accent' })
    expect(scopeText({ gameName: '', gameId: '7', serviceType: 'COMPANION', zoneNames: ['A', 'B'] })).toBe('游戏 7 · 陪 · A / B')
    expect(renewalActionText({ canRequestRenewal: false, renewalPending: true, renewalStatus: 'DEPOSIT_PENDING', renewalContractNo: 'R1' })).toBe('补缴续约保证金')
    expect(renewalActionText({ canRequestRenewal: false, renewalPending: true, renewalStatus: 'REQUESTED', renewalContractNo: '' })).toBe('查看续约进度')
    expect(renewalActionText({ canRequestRenewal: false, renewalPending: false, renewalStatus: '', renewalContractNo: '' })).toBe('')
  })

  it('counts an active contract ending in 20 days as ending soon, one that ended yesterday not', () => {
    expect(isEndingSoon({ status: 'ACTIVE', endTime: new Date(NOW.getTime() + 20 * 86_400_000) }, NOW)).toBe(true)
    expect(isEndingSoon({ status: 'ACTIVE', endTime: new Date(NOW.getTime() - 86_400_000) }, NOW)).toBe(false)
  })

  it('makes client request ids of epoch milliseconds and three digits', () => {
    expect(clientRequestId(1_700_000_000_123, () => 0.007)).toBe('1700000000123007')
    expect(clientRequestId(1_700_000_000_123, () => 0.9999)).toBe('1700000000123999')
  })

  it('mints ids that only grow, even for draws that repeat or go back within a millisecond', () => {
    const later = 4_000_000_000_000
    const ids = [mintClientRequestId(later, () => 0.5), mintClientRequestId(later, () => 0.5), mintClientRequestId(later, () => 0.1), mintClientRequestId(later + 1, () => 0)]
    expect(ids).toEqual(['4000000000000500', '4000000000000501', '4000000000000502', '4000000000001000'])
  })
})

describe('waiting for a deposit payment', () => {
  beforeEach(() => vi.useFakeTimers())
  afterEach(() => {
    vi.useRealTimers()
    vi.restoreAllMocks()
  })

  const status = (s: string) => ({ orderNo: 'DP1', status: s, appliedCents: 100, excessCents: 0 })
  const lost = () => new ApiError('查询保证金支付结果失败', -1, { outcomeUnknown: true })

  it.each([
    ['paid', ['pending', 'paid'], 'paid'],
    ['closed', ['pending', 'closed'], '支付订单已关闭，如已付款请稍后刷新查看'],
    ['a network failure, then paid', ['pending', 'lost', 'paid'], 'paid'],
    ['time-out', ['pending'], '支付结果确认超时，请稍后刷新查看保证金'],
  ])('%s', async (_name, steps, outcome) => {
    let index = 0
    vi.spyOn(providerContractRepository, 'depositPayOrder').mockImplementation(async () => {
      const step = steps[Math.min(index, steps.length - 1)]
      index += 1
      if (step === 'lost') throw lost()
      return status(step)
    })
    const wait = providerContractRepository.waitForDepositPayment('DP1', { timeoutMs: 10_000 }).then(
      (value) => value.status,
      (error: ApiError) => `${error.message}${error.code === 408 ? '#408' : ''}`,
    )
    await vi.advanceTimersByTimeAsync(11_000)
    const result = await wait
    expect(result.replace('#408', '')).toBe(outcome)
    if (outcome.startsWith('支付结果确认超时')) expect(result.endsWith('#408')).toBe(true)
  })

  it('ends at once when the signal fires', async () => {
    vi.spyOn(providerContractRepository, 'depositPayOrder').mockResolvedValue(status('pending'))
    const controller = new AbortController()
    const wait = providerContractRepository.waitForDepositPayment('DP1', { signal: controller.signal }).catch((error: Error) => error.name)
    await vi.advanceTimersByTimeAsync(100)
    controller.abort()
    await vi.advanceTimersByTimeAsync(10)
    expect(await wait).toBe('AbortError')
  })
})

describe('creating a deposit pay order', () => {
  afterEach(() => vi.restoreAllMocks())

  /** One attempt: the contract and channel, and whether the server's answer arrives. */
  type Attempt = [contractNo: string, channel: string, answer: 'lost' | 'made']

  async function requestIdsOf(attempts: Attempt[]): Promise<string[]> {
    const ids: string[] = []
    let answer: Attempt[2] = 'made'
    vi.spyOn(http, 'post').mockImplementation(async (url, data) => {
      ids.push(String((data as { requestId?: unknown }).requestId))
      if (answer === 'lost') throw new ApiError('创建保证金支付订单失败', -1, { outcomeUnknown: true })
      const made = { paymentRequired: true, orderNo: 'DP1', payChannel: 'alipay', amountCents: 3050, qrCode: 'q', payPageUrl: '' }
      return { data: { code: 200, data: made }, status: 200, headers: {}, config: { url, method: 'POST' as const, data } }
    })
    for (const [contractNo, channel, outcome] of attempts) {
      answer = outcome
      await providerContractRepository.createDepositPayOrder(contractNo, channel, '123456').catch(() => undefined)
    }
    return ids
  }

  it.each<[string, Attempt[], [number, number, boolean][]]>([
    ['a retry after a lost answer sends the same request id', [['D1', 'alipay', 'lost'], ['D1', 'alipay', 'made']], [[0, 1, true]]],
    ['another contract paid in between leaves the lost one its id', [['D2', 'alipay', 'lost'], ['D3', 'alipay', 'made'], ['D2', 'alipay', 'made']], [[0, 2, true], [0, 1, false]]],
    ['another channel is another pay order', [['D4', 'alipay', 'lost'], ['D4', 'wechat', 'made']], [[0, 1, false]]],
    ['an order made gives the next one a new id', [['D5', 'alipay', 'made'], ['D5', 'alipay', 'made']], [[0, 1, false]]],
  ])('%s', async (_name, attempts, pairs) => {
    const ids = await requestIdsOf(attempts)
    for (const id of ids) expect(id).toMatch(/^\d{16}$/)
    for (const [a, b, same] of pairs) expect(ids[a] === ids[b]).toBe(same)
  })
})
