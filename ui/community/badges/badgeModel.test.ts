import { describe, expect, it } from 'vitest'
import {
  badgeThemeColor,
  badgeTime,
  buildApplyPayload,
  canApplyBadge,
  checkApplyForm,
  consoleFailureReason,
  fieldOptions,
  isBadgeOwned,
  mergeBadges,
  parseApplicationSchema,
  serviceEligibility,
  setFieldValue,
  validityText,
  type ConsoleFacts,
} from './badgeModel'

const NOW = new Date('2026-06-01T00:00:00Z')
const ACTIVE_CONSOLE: ConsoleFacts = { profile: { status: 'ACTIVE' }, authorizations: [{ serviceType: 'COMPANION', status: 'ACTIVE' }] }

describe('merging the badge centre', () => {
  const catalogue = [
    { id: '1', badgeCode: 'gold', groupType: 'SKILL', acquisitionMode: 'APPLY', applicationEnabled: true, sort: 2 },
    { id: '2', badgeCode: 'avatar', groupType: 'IDENTITY', acquisitionMode: 'APPLY', applicationEnabled: true, sort: 9 },
    { id: '3', badgeCode: 'night', sort: 1 },
  ]

  it('reads an ACTIVE badge past its expiry as EXPIRED and not owned', () => {
    const [, gold] = mergeBadges({ catalogue, mine: [{ userBadgeId: '11', badgeId: '1', status: 'ACTIVE', expireTime: '2026-05-01 00:00:00', worn: true }], applications: [], console: ACTIVE_CONSOLE, now: NOW })
    expect(gold.id).toBe('1')
    expect(gold.myStatus).toBe('EXPIRED')
    expect(gold.worn).toBe(false)
    expect(isBadgeOwned(gold)).toBe(false)
  })

  it('takes the last pending application and the evidence of the first approved one', () => {
    const applications = [
      { id: 'a1', badgeId: '2', status: 'APPROVED', evidenceOssIds: ['100', '0', 'x'], evidenceUrls: ['u1'] },
      { id: 'a2', badgeId: '2', status: 'APPROVED', evidenceOssIds: ['200'], evidenceUrls: ['u2'] },
      { id: 'a3', badgeId: '2', status: 'PENDING', version: 1 },
      { id: 'a4', badgeId: '2', status: 'REVIEWING', version: 4 },
    ]
    const [avatar] = mergeBadges({ catalogue, mine: [], applications, console: ACTIVE_CONSOLE, now: NOW })
    expect(avatar).toMatchObject({ id: '2', myStatus: 'PENDING', pendingApplicationId: 'a4', pendingApplicationVersion: 4, currentEvidenceOssIds: ['100'], currentEvidenceUrls: ['u1'] })
  })

  it('orders by group (identity, skill, other), then by sort', () => {
    expect(mergeBadges({ catalogue, mine: [], applications: [], console: null, now: NOW }).map((b) => b.id)).toEqual(['2', '1', '3'])
  })

  it('marks an active worn badge as worn and owned', () => {
    const merged = mergeBadges({ catalogue, mine: [{ badge: { id: '1' }, userBadgeId: '11', status: 'ACTIVE', worn: 1, version: 3 }], applications: [], console: ACTIVE_CONSOLE, now: NOW })
    const gold = merged.find((b) => b.id === '1')!
    expect(gold).toMatchObject({ myStatus: 'EARNED', worn: true, userBadgeId: '11', userBadgeVersion: 3 })
    expect(canApplyBadge(gold)).toBe(false)
  })
})

describe('service eligibility', () => {
  it.each([
    ['no console', null, '', '尚未入驻大神服务'],
    ['no console, with the lookup failure', null, '暂时无法核验服务资格，请稍后重试', '暂时无法核验服务资格，请稍后重试'],
    ['a profile without status', { profile: { status: '' }, authorizations: [] }, '', '尚未入驻大神服务'],
    ['a disabled profile', { profile: { status: 'DISABLED' }, authorizations: [] }, '', '大神档案已被运营停用'],
    ['a suspended profile', { profile: { status: 'SUSPENDED' }, authorizations: [] }, '', '大神档案已暂停'],
    ['a profile under review', { profile: { status: 'PENDING_REVIEW' }, authorizations: [] }, '', '大神档案尚在审核中'],
    ['a rejected profile', { profile: { status: 'REJECTED' }, authorizations: [] }, '', '大神入驻申请未通过'],
    ['a profile of another status', { profile: { status: 'DRAFT' }, authorizations: [] }, '', '大神档案尚未启用'],
    ['a suspended authorisation', { profile: { status: 'ACTIVE' }, authorizations: [{ serviceType: 'COMPANION', status: 'SUSPENDED' }] }, '', '陪服务授权已暂停'],
    ['a revoked authorisation', { profile: { status: 'ACTIVE' }, authorizations: [{ serviceType: 'COMPANION', status: 'REVOKED' }] }, '', '陪服务授权已撤销'],
    ['a pending authorisation', { profile: { status: 'ACTIVE' }, authorizations: [{ serviceType: 'COMPANION', status: 'UNDER_REVIEW' }] }, '', '陪服务授权尚在审核中'],
    ['only another service', { profile: { status: 'ACTIVE' }, authorizations: [{ serviceType: 'COACHING', status: 'ACTIVE' }] }, '', '尚未获得陪服务授权'],
  ])('refuses a COMPANION badge with %s', (_name, console, fallback, reason) => {
    expect(serviceEligibility('COMPANION', console as ConsoleFacts | null, fallback)).toEqual({ eligible: false, reason })
  })

  it('accepts an active authorisation and badges without a service type', () => {
    expect(serviceEligibility('COMPANION', ACTIVE_CONSOLE).eligible).toBe(true)
    expect(serviceEligibility('', null).eligible).toBe(true)
  })

  it('a COMPANION badge with a suspended authorisation cannot be applied for', () => {
    const [badge] = mergeBadges({
      catalogue: [{ id: '6', requiresServiceType: 'COMPANION', acquisitionMode: 'APPLY', applicationEnabled: true }],
      mine: [],
      applications: [],
      console: { profile: { status: 'ACTIVE' }, authorizations: [{ serviceType: 'COMPANION', status: 'SUSPENDED' }] },
      now: NOW,
    })
    expect(badge.ineligibilityReason).toBe('陪服务授权已暂停')
    expect(canApplyBadge(badge)).toBe(false)
  })

  it.each([
    ['大神档案不存在', '尚未入驻大神服务'],
    ['网络错误', '暂时无法核验服务资格，请稍后重试'],
  ])('reads the console failure %s as %s', (message, reason) => {
    expect(consoleFailureReason(message)).toBe(reason)
  })
})

describe('badge texts and times', () => {
  it.each([
    ['#FF0000', '#FF0000'],
    ['ff0000', '#ff0000'],
    ['80FF0000', '#FF000080'],
    ['#80FF0000', '#FF000080'],
    ['red', '#FF6B35'],
    ['#FFF', '#FF6B35'],
    ['', '#FF6B35'],
    [null, '#FF6B35'],
  ])('reads the theme colour %j as %s', (value, color) => {
    expect(badgeThemeColor(value)).toBe(color)
  })

  it.each([
    ['1700000000', 1_700_000_000_000],
    [1700000000, 1_700_000_000_000],
    ['1700000000123', 1_700_000_000_123],
    ['2026-01-02 08:00:00', Date.parse('2026-01-02T00:00:00Z')],
  ])('reads the badge time %j', (value, ms) => {
    expect(badgeTime(value)?.getTime()).toBe(ms)
  })

  it.each(['', null, 'soon'])('reads %j as no time', (value) => {
    expect(badgeTime(value)).toBeNull()
  })

  it.each([
    [{ validityType: 'PERMANENT', validityDays: null, fixedExpireTime: null }, '永久有效'],
    [{ validityType: 'DAYS', validityDays: 30, fixedExpireTime: null }, '获得后 30 天'],
    [{ validityType: 'FIXED_TIME', validityDays: null, fixedExpireTime: new Date('2026-12-31T04:00:00Z') }, '至 2026-12-31'],
    [{ validityType: 'FIXED', validityDays: null, fixedExpireTime: null }, '以平台规则为准'],
    [{ validityType: 'OTHER', validityDays: 9, fixedExpireTime: null }, '9 天'],
  ])('says how long %j lasts', (badge, textShown) => {
    expect(validityText(badge)).toBe(textShown)
  })
})

describe('the application form', () => {
  const schema = JSON.stringify({
    fields: [
      { key: 'gameId', label: '游戏', type: 'SELECT', required: true, options: [{ value: '101', label: '星陨战场' }, { id: '102', name: '雾谷传说' }, ''] },
      { key: 'rank', label: '段位', widget: 'dropdown', required: true, dependsOn: 'gameId', options: [{ value: 'A', parentValue: '101' }, { value: 'B', gameId: '102' }, { value: 'ANY' }] },
      { key: 'note', label: '说明', type: 'MULTILINE', hint: '写点什么', maxLength: '50' },
      { label: '无键' },
    ],
  })

  it('parses JSON text, drops fields without key and reads the options', () => {
    const fields = parseApplicationSchema(schema)
    expect(fields.map((f) => [f.key, f.type, f.required])).toEqual([
      ['gameId', 'select', true],
      ['rank', 'select', true],
      ['note', 'textarea', false],
    ])
    expect(fields[0].options).toEqual([
      { value: '101', label: '星陨战场', parentValue: '' },
      { value: '102', label: '雾谷传说', parentValue: '' },
    ])
    expect(fields[2]).toMatchObject({ placeholder: '写点什么', maxLength: 50 })
  })

  it.each([
    ['an object of named fields', { properties: { city: { label: '城市' }, age: { type: 'text', required: true } } }, ['city', 'age']],
    ['empty text', '', ['remark']],
    ['text that is no JSON', '{oops', ['remark']],
    ['an empty field list', { fields: [] }, ['remark']],
    ['nothing', null, ['remark']],
  ])('reads %s', (_name, value, keys) => {
    expect(parseApplicationSchema(value).map((f) => f.key)).toEqual(keys)
  })

  it('offers a dependent field only the options of the chosen parent, and clears it when the parent changes', () => {
    const fields = parseApplicationSchema(schema)
    expect(fieldOptions(fields[1], {})).toEqual({ options: [], emptyText: '请先选择游戏' })
    expect(fieldOptions(fields[1], { gameId: '101' }).options.map((o) => o.value)).toEqual(['A', 'ANY'])
    const values = setFieldValue(fields, { gameId: '101', rank: 'A', note: 'x' }, 'gameId', '102')
    expect(values).toEqual({ gameId: '102', rank: '', note: 'x' })
  })

  it.each([
    ['a required field left empty', {}, 1, false, '请填写游戏'],
    ['a required choice without options', { gameId: '103' }, 1, false, '段位暂时没有可选项'],
    ['too few pictures', { gameId: '101', rank: 'A' }, 0, false, '请至少上传 1 张凭证图片'],
    ['uploads still running', { gameId: '101', rank: 'A' }, 1, true, '凭证上传中，请稍候'],
    ['a complete form', { gameId: '101', rank: 'A' }, 1, false, ''],
  ])('checks %s', (_name, values, evidenceCount, uploading, problem) => {
    const fields = parseApplicationSchema(schema).map((f) => (f.key === 'rank' ? { ...f, options: f.options.filter((o) => o.parentValue) } : f))
    expect(checkApplyForm({ fields, values: values as Record<string, string>, evidenceCount, minEvidence: 1, uploading })).toBe(problem)
  })

  it.each([
    ['101', { gameId: '101', formData: { rank: 'A' } }],
    ['game-1', { formData: { rank: 'A' } }],
  ])('sends gameId %s beside the form only when it is all digits', (gameId, payload) => {
    expect(buildApplyPayload(parseApplicationSchema(schema), { gameId, rank: ' A ', note: '  ' })).toEqual(payload)
  })
})
