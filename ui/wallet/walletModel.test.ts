import { describe, expect, it } from 'vitest'
import { isValidIdCardNumber, isWalletActive, kycDescriptionText, kycStateLabel, kycStateOf, mapWalletStatus, walletNeedsSetup, walletStateOf, type WalletStatus } from './walletModel'
import { bizTypeRule, ledgerQuery, mapBalanceLog, showsRemark, type LedgerFilter } from './ledgerModel'
import { mapIncomeSummary, needsTaxNoticeConfirm, newTransferRequestId } from './incomeModel'
import { taxSnapshotRows, withdrawStatusText } from './withdrawModel'

describe('wallet status', () => {
  it.each([
    [{ balance: '12.3' }, 1230],
    [{ balance: '12.301' }, null],
    [{}, 0],
    [{ balance: '90071992547409.92' }, null],
  ] as [Record<string, unknown>, number | null][])('%j → balance %j', (record, cents) => {
    expect(mapWalletStatus(record).balanceCents).toBe(cents)
  })

  it('reads snake_case keys, states and the photo default', () => {
    expect(mapWalletStatus({ wallet_enabled: 'YES', wallet_status: '3', kyc_status: '2' })).toMatchObject({ enabled: true, state: 'active', kycState: 'rejected', kycPhotoRequired: true })
    expect(mapWalletStatus({ walletStatus: '9', kycStatus: 'x', kycPhotoRequired: false })).toMatchObject({ state: 'unknown', kycState: 'unknown', kycPhotoRequired: false })
  })
})

describe('ledger rows', () => {
  it.each([
    ['wallet_recharge', '', '钱包充值', 'recharge', false],
    ['WALLET_WITHDRAW_REFUND', '', '提现退回', 'withdraw', true],
    ['provider_order_escrow_refund', '', '服务订单退款', 'serviceOrder', true],
    ['provider_order_tip', '订单打赏', '订单打赏', 'serviceOrder', false],
    ['provider_order_tip', '', '金豆变动', 'serviceOrder', false],
    ['provider_deposit_misc', '', '金豆变动', 'deposit', false],
    ['provider_order_reward', '', '推荐分成', 'referral', true],
    ['mystery', '活动奖励', '活动奖励', 'other', false],
  ])('%s (remark %j): %s / %s', (bizType, remark, title, category, explained) => {
    const rule = bizTypeRule(bizType, remark)
    expect([rule.title, rule.category, rule.explanation !== '']).toEqual([title, category, explained])
  })

  it('keeps an unreadable amount apart from zero', () => {
    const log = mapBalanceLog({ id: 1, changeAmount: 'abc', afterBalance: '1.005', bizType: 'gift_send' })
    expect([log.changeCents, log.beforeCents, log.afterCents]).toEqual([null, 0, null])
  })

  it.each([
    ['a referral row never', 'provider_order_reward', '来自 A 的订单', [], false],
    ['a row without fields', 'gift_send', '送给 B', [], true],
    ['a row with fields', 'gift_send', '送给 B', [{ label: '订单号', value: '1', copyable: true }], false],
    ['a remark equal to the title', 'gift_send', '送出礼物', [], false],
  ])('"说明": %s', (_name, bizType, remark, fields, shown) => {
    expect(showsRemark(mapBalanceLog({ bizType, remark }), fields)).toBe(shown)
  })
})

describe('ledger filter query', () => {
  const now = new Date(2026, 4, 17, 15, 30, 12)
  it.each([
    [{ range: 'all', type: 'all', showProviderTypes: false }, {}],
    [{ range: 'month', type: 'income', showProviderTypes: false }, { beginTime: '2026-05-01 00:00:00', direction: 'in' }],
    [{ range: 'three_months', type: 'expense', showProviderTypes: false }, { beginTime: '2026-03-01 00:00:00', direction: 'out' }],
    [{ range: 'year', type: 'gift_send', showProviderTypes: false }, { beginTime: '2026-01-01 00:00:00', category: 'gift_send' }],
    [{ range: 'all', type: 'deposit', showProviderTypes: false }, {}],
    [{ range: 'all', type: 'deposit', showProviderTypes: true }, { category: 'deposit' }],
  ] as [LedgerFilter, Record<string, string>][])('%j', (filter, query) => {
    expect(ledgerQuery(filter, now)).toEqual(query)
  })

  it('reaches back into the previous year for three months in February', () => {
    expect(ledgerQuery({ range: 'three_months', type: 'all', showProviderTypes: false }, new Date(2026, 1, 3)).beginTime).toBe('2025-12-01 00:00:00')
  })
})

describe('tax snapshot rows', () => {
  const cumulative = JSON.stringify({
    method: 'LABOR_CUMULATIVE',
    year: 2026,
    month: 5,
    months: 3,
    taxableCents: 10000,
    cumulativeIncomeCents: 3010000,
    cumulativeRevenueCents: 2408000,
    deductionCents: 1500000,
    cumulativeTaxableCents: 908000,
    rateBp: 300,
    quickDeductionCents: 0,
    cumulativeTaxCents: 27240,
    withheldBeforeCents: 27000,
    taxCents: 240,
  })

  it('lists the cumulative method in order', () => {
    const rows = taxSnapshotRows(cumulative, '')
    expect(rows.map((row) => row.label)).toEqual([
      '计税方式',
      '计税月份',
      '本次应税金额',
      '连续月数（含本月）',
      '累计收入（含本次）',
      '累计收入额（扣除费用后）',
      '累计减除费用',
      '累计应纳税所得额',
      '预扣率 / 速算扣除数',
      '累计应预扣税额',
      '此前已预扣',
      '本次预扣个税',
    ])
    expect(rows[1].value).toBe('2026年5月（按提现申请月）')
    expect(rows[8].value).toBe('3% / ¥0.00')
    expect(rows[11].value).toBe('¥2.40')
  })

  it('lists the per-time method with the record method and a fractional rate', () => {
    const rows = taxSnapshotRows(JSON.stringify({ taxableCents: 'x', revenueCents: 8000, rateBp: 2050, quickDeductionCents: 200, taxCents: 1640 }), 'PER_TIME')
    expect(rows).toEqual([
      { label: '计税方式', value: '劳务报酬按次预扣' },
      { label: '本次应税金额', value: '-' },
      { label: '收入额', value: '¥80.00' },
      { label: '预扣率 / 速算扣除数', value: '20.50% / ¥2.00' },
      { label: '本次预扣个税', value: '¥16.40' },
    ])
  })

  it.each([
    ['', 'LABOR_CUMULATIVE'],
    ['{broken', 'LABOR_CUMULATIVE'],
    ['[1,2]', 'LABOR_CUMULATIVE'],
    ['{"taxCents":100}', 'PAYROLL'],
  ])('%j (%s) gives no rows', (detail, method) => {
    expect(taxSnapshotRows(detail, method)).toEqual([])
  })
})

describe('identity numbers', () => {
  it.each([
    ['11010519491231002X', true],
    ['11010519491231002x', true],
    ['110105194912310021', false],
    ['110105194912310000', false],
    ['110105194902300024', false],
    ['110105214912310021', false],
    ['01010519491231002X', false],
    ['11010519491231002', false],
  ])('%s → %s', (id, valid) => {
    expect(isValidIdCardNumber(id)).toBe(valid)
  })

  it('accepts a real date with sequence 000 refused', () => {
    // Sequence 000 with an otherwise valid check character.
    const base = '11010520000229'
    const weights = [7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2]
    const check = (body: string) => '10X98765432'[[...body].reduce((sum, d, i) => sum + Number(d) * weights[i], 0) % 11]
    expect(isValidIdCardNumber(`${base}123${check(`${base}123`)}`)).toBe(true)
    expect(isValidIdCardNumber(`${base}000${check(`${base}000`)}`)).toBe(false)
  })
})

describe('income summary', () => {
  it('falls back to the total and needs no confirmation without the accepted key', () => {
    const summary = mapIncomeSummary({ visible: true, totalCents: '5000', taxNoticeText: '说明' })
    expect(summary.withdrawableCents).toBe(5000)
    expect(needsTaxNoticeConfirm(summary)).toBe(false)
    expect(needsTaxNoticeConfirm(mapIncomeSummary({ taxNoticeText: '说明', taxNoticeAccepted: false }))).toBe(true)
    expect(needsTaxNoticeConfirm(mapIncomeSummary({ taxNoticeText: '  ', taxNoticeAccepted: false }))).toBe(false)
  })

  it.each([
    ['0', '待审核'],
    ['4', '失败'],
    ['9', '未知状态'],
  ])('status %s reads %s', (status, label) => {
    expect(withdrawStatusText(status)).toBe(label)
  })

  it('makes transfer ids of "tr", the time and 8 hex digits', () => {
    expect(newTransferRequestId(1700000000000)).toMatch(/^tr1700000000000[0-9a-f]{8}$/)
  })
})

describe('wallet state', () => {
  it.each([
    ['', 'notOpened', 'none'],
    [undefined, 'notOpened', 'none'],
    [0, 'notOpened', 'pending'],
    ['1', 'pendingSetup', 'approved'],
    [2, 'reviewing', 'rejected'],
    [3, 'active', 'unknown'],
    ['4', 'frozen', 'unknown'],
    [9, 'unknown', 'unknown'],
    ['x', 'unknown', 'unknown'],
  ])('the wire value %j is wallet %s and identity %s', (wire, wallet, kyc) => {
    expect(walletStateOf(wire)).toBe(wallet)
    expect(kycStateOf(wire)).toBe(kyc)
  })

  it('reads snake_case fields, takes the first present field, and defaults the photo rule to true', () => {
    expect(mapWalletStatus({ wallet_status: 3, walletEnabled: 'true', kyc_status: '1', real_name: ' 张三 ' })).toEqual({
      enabled: true,
      state: 'active',
      balanceCents: 0,
      fundPasswordSet: false,
      realName: '张三',
      rejectReason: '',
      configVersion: 0,
      kycState: 'approved',
      kycPhotoRequired: true,
    })
    expect(mapWalletStatus({ walletEnabled: null, wallet_enabled: 1, kycPhotoRequired: null, kyc_photo_required: 0 })).toMatchObject({
      enabled: true,
      kycPhotoRequired: false,
    })
  })
})

const wallet = (patch: Partial<WalletStatus>): WalletStatus => ({
  enabled: true,
  balanceCents: 0,
  configVersion: 0,
  state: 'active',
  fundPasswordSet: true,
  kycState: 'approved',
  realName: '',
  rejectReason: '',
  kycPhotoRequired: true,
  ...patch,
})

describe('wallet and identity texts', () => {
  it.each([
    [{ enabled: false }, '暂未开放', '身份信息已通过审核'],
    [{ realName: '张三' }, '已认证', '张三 · 身份信息已保护'],
    [{ kycState: 'pending' }, '审核中', '资料已提交，审核完成后钱包将自动启用'],
    [{ kycState: 'rejected', rejectReason: '照片模糊' }, '未通过', '未通过：照片模糊'],
    [{ kycState: 'rejected' }, '未通过', '资料未通过审核，可修改后重新提交'],
    [{ kycState: 'none', state: 'notOpened' }, '未开通', '需先开通钱包并设置资金密码'],
    [{ kycState: 'none', state: 'pendingSetup' }, '待认证', '上传本人证件完成认证'],
    [{ kycState: 'none', state: 'pendingSetup', kycPhotoRequired: false }, '待认证', '填写本人姓名与身份证号即可完成认证'],
    [{ kycState: 'unknown' }, '待确认', '状态暂不可用，请刷新后重试'],
  ] as [Partial<WalletStatus>, string, string][])('%j: %s / %s', (patch, label, description) => {
    expect(kycStateLabel(wallet(patch))).toBe(label)
    expect(kycDescriptionText(wallet(patch))).toBe(description)
  })

  it('knows when the wallet is active and when it needs setting up', () => {
    expect(isWalletActive(wallet({}))).toBe(true)
    expect(isWalletActive(wallet({ enabled: false }))).toBe(false)
    expect(isWalletActive(wallet({ state: 'frozen' }))).toBe(false)
    expect(walletNeedsSetup(wallet({ state: 'notOpened' }))).toBe(true)
    expect(walletNeedsSetup(wallet({ kycState: 'pending', fundPasswordSet: false }))).toBe(true)
    expect(walletNeedsSetup(wallet({ kycState: 'pending', fundPasswordSet: true }))).toBe(false)
  })
})
