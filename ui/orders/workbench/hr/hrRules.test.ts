import { describe, expect, it } from 'vitest'
import {
  applicationStatusText,
  applicationSummary,
  archiveStatus,
  authorizationText,
  chinaToday,
  contractDateBounds,
  contractDateProblem,
  contractDay,
  contractScopeText,
  durationText,
  gameThemeColor,
  attachmentFileName,
  intentCountText,
  isContactable,
  isContractReachable,
  isPictureAttachment,
  offeredActions,
  planHrContractFiles,
  relationDirections,
  shopStatusText,
  sizeText,
} from './hrRules'

const intent = (gameId: string, gameName: string, serviceType = 'COMPANION') => ({ gameId, gameName, serviceType, zoneNames: [] as string[] })

describe('HR words', () => {
  it.each([
    [59, '59 秒'],
    [90, '2 分钟'],
    [3590, '60 分钟'],
    [3600, '1 小时'],
    [3661, '1 小时 1 分钟'],
  ])('reads %i seconds as "%s"', (seconds, expected) => {
    expect(durationText(seconds)).toBe(expected)
  })

  it.each([
    ['ASSIGNED', '待开始'],
    ['deposit_pending', '待缴保证金'],
    ['SOMETHING_NEW', '状态更新中'],
    ['', '未知状态'],
  ])('names the application status %s "%s"', (status, expected) => {
    expect(applicationStatusText(status)).toBe(expected)
  })

  it('offers only "开始沟通", only while assigned, and lets HR contact only from the communication on', () => {
    expect(offeredActions('ASSIGNED')).toEqual([{ action: 'START_COMMUNICATION', label: '开始沟通' }])
    expect(offeredActions('COMMUNICATING')).toEqual([])
    expect(isContactable('ASSIGNED')).toBe(false)
    expect(isContactable('COMMUNICATING')).toBe(true)
    expect(isContactable('REJECTED')).toBe(false)
  })

  it.each([
    ['COMMUNICATING', false, true],
    ['REVIEW_PENDING', false, false],
    ['REVIEW_PENDING', true, true],
    ['APPROVED', true, false],
  ])('reaches the contract from %s with an initial contract %s: %s', (status, hasInitialContract, expected) => {
    expect(isContractReachable({ status, hasInitialContract })).toBe(expected)
  })

  it.each([
    ['two intents of one game', { intents: [intent('101', '星陨战场'), intent('101', '星陨战场', 'COACHING')], intentGameId: null, intentGameName: null, intentServiceType: null }, '星陨战场等 2 个方向', '1 个游戏 · 2 个服务'],
    ['an older application', { intents: [], intentGameId: '102', intentGameName: '雾谷传说', intentServiceType: 'COACHING' }, '雾谷传说 · 练', '1 个游戏 · 1 个服务'],
    ['an older application without a game', { intents: [], intentGameId: null, intentGameName: null, intentServiceType: null }, '未指定游戏 · 全部服务', '0 个游戏 · 0 个服务'],
    ['an intent without a game name', { intents: [intent('9', '')], intentGameId: null, intentGameName: null, intentServiceType: null }, '未知游戏等 1 个方向', '1 个游戏 · 1 个服务'],
  ])('summarises %s', (_name, application, summary, counts) => {
    expect(applicationSummary(application)).toBe(summary)
    expect(intentCountText(application)).toBe(counts)
  })

  const auth = (gameName: string, serviceType: string, zoneNames: string[] = []) => ({ gameName, serviceType, zoneNames })
  it.each([
    ['no authorisation', { gameName: null, serviceType: null, authorizations: [] }, '全部游戏 · 全部服务'],
    ['no authorisation but a game', { gameName: '星陨战场', serviceType: 'COACHING', authorizations: [] }, '星陨战场 · 练'],
    ['two', { gameName: null, serviceType: null, authorizations: [auth('星陨战场', 'COMPANION', ['QQ区', '微信区']), auth('雾谷传说', 'COACHING')] }, '星陨战场 · 陪 · QQ区 / 微信区、雾谷传说 · 练'],
    ['three', { gameName: null, serviceType: null, authorizations: [auth('星陨战场', 'COMPANION'), auth('雾谷传说', 'COACHING'), auth('钢铁车道', 'COMPANION')] }, '星陨战场 · 陪、雾谷传说 · 练 等 3 个方向'],
  ])('writes the directions of a relation with %s', (_name, relation, expected) => {
    expect(relationDirections(relation)).toBe(expected)
  })

  it.each([
    ['ACTIVE', null, '接单中'],
    ['PENDING', null, '待开通'],
    ['SUSPENDED', 'DEPOSIT_DEFICIENT', '暂停 · 保证金不足'],
    ['SUSPENDED', 'NEW_SOURCE', '已暂停'],
    ['SUSPENDED', null, '已暂停'],
    ['CLOSED', null, 'CLOSED'],
  ])('names the authorisation %s (%s) "%s"', (status, source, expected) => {
    expect(authorizationText(status, source)).toBe(expected)
  })

  it('names shops, archive statuses and contract scopes', () => {
    expect([shopStatusText('PUBLISHED'), shopStatusText('HIDDEN'), shopStatusText('')]).toEqual(['已发布', 'HIDDEN', '未知'])
    expect([archiveStatus('ACTIVE'), archiveStatus('REJECTED'), archiveStatus('NEW')]).toEqual([
      { text: '生效中', tone: 'success' },
      { text: '已驳回', tone: 'danger' },
      { text: '处理中', tone: 'accent' },
    ])
    expect(contractScopeText({ gameId: '101', gameName: null, serviceType: 'COACHING', zoneNames: ['QQ区'] })).toBe('游戏 101 · 练 · QQ区')
    expect(contractScopeText({ gameId: '101', gameName: '星陨战场', serviceType: 'GUIDE', zoneNames: [] })).toBe('星陨战场 · GUIDE')
  })

  it.each([
    ['0xFF22C55E', '#22C55E'],
    ['#7C3AED', '#7C3AED'],
    ['22c55e', '#22c55e'],
    ['red', 'var(--theme-accent, #13987f)'],
    ['', 'var(--theme-accent, #13987f)'],
  ])('colours a game %s as %s', (value, expected) => {
    expect(gameThemeColor(value)).toBe(expected)
  })

  it.each([
    ['https://cdn.example/files/%E5%90%88%E5%90%8C.pdf?sig=1', '合同.pdf', false],
    ['https://cdn.example/a/scan.JPG?x=1', 'scan.JPG', true],
    ['https://cdn.example/a/photo.heic', 'photo.heic', true],
    ['https://cdn.example/a/%E0%A4%A.png', 'https://cdn.example/a/%E0%A4%A.png', true],
    ['https://cdn.example/dir/', 'https://cdn.example/dir/', false],
  ])('names the attachment %s "%s" (picture: %s)', (url, name, picture) => {
    expect(attachmentFileName(url)).toBe(name)
    expect(isPictureAttachment(url)).toBe(picture)
  })

  it.each([
    [0, '0B'],
    [-5, '0B'],
    [512, '512B'],
    [1536, '1.5KB'],
    [150 * 1024, '150KB'],
    [25 * 1024 * 1024, '25.0MB'],
    [3 * 1024 ** 3, '3.0GB'],
    [2048 * 1024 ** 3, '2048GB'],
  ])('writes %i bytes as "%s"', (bytes, expected) => {
    expect(sizeText(bytes)).toBe(expected)
  })
})

describe('HR contract files', () => {
  const picture = (n: number) => ({ name: `p${n}.jpg`, type: 'image/jpeg' })

  it('keeps the first files that fit beside those attached and warns of the limit', () => {
    const picked = Array.from({ length: 12 }, (_, n) => picture(n))
    const plan = planHrContractFiles(picked, 5)
    expect(plan.accepted.map((file) => file.name)).toEqual(['p0.jpg', 'p1.jpg', 'p2.jpg', 'p3.jpg'])
    expect(plan.warnings).toEqual(['人事合同副本最多上传 9 个文件'])
  })

  it('drops files that are neither pictures nor PDF and accepts a PDF by name', () => {
    const plan = planHrContractFiles([{ name: 'a.docx', type: 'application/msword' }, { name: 'scan.PDF', type: '' }], 0)
    expect(plan.accepted.map((file) => file.name)).toEqual(['scan.PDF'])
    expect(plan.warnings).toEqual(['只能上传合同照片或 PDF 文件'])
  })

  it('warns at the limit without taking anything', () => {
    expect(planHrContractFiles([picture(1)], 9)).toEqual({ accepted: [], warnings: ['人事合同副本最多上传 9 个文件'] })
  })
})

describe('HR contract dates', () => {
  it.each([
    ['2026-12-16 00:00:00', '2026-12-16'],
    ['2026-12-16T23:59:59.000', '2026-12-16'],
    ['2026-12-15T16:00:00Z', '2026-12-16'],
    ['2026-12-16', '2026-12-16'],
    ['16/12/2026', ''],
    ['', ''],
  ])('reads the server time %s as the day %s of UTC+08:00', (value, expected) => {
    expect(contractDay(value)).toBe(expected)
  })

  it('takes today in UTC+08:00, not in the device zone', () => {
    expect(chinaToday(new Date('2026-12-16T17:30:00Z'))).toBe('2026-12-17')
    expect(chinaToday(new Date('2026-12-16T15:59:00Z'))).toBe('2026-12-16')
  })

  it('lets an initial contract start at most today and a renewal up to ten years ahead', () => {
    expect(contractDateBounds('2026-12-16', true)).toEqual({ startMin: '2025-12-16', startMax: '2026-12-16', endMin: '2025-12-16', endMax: '2036-12-13' })
    expect(contractDateBounds('2026-12-16', false).startMax).toBe('2036-12-13')
  })

  it.each([
    ['', '2026-12-16', true, '请填写合同日期'],
    ['2026-02-30', '2026-12-16', true, '请填写合同日期'],
    ['2026-12-17', '2026-12-16', false, '合同结束日期不能早于开始日期'],
    ['2026-12-17', '2026-12-20', true, '首签合同开始日期不能晚于今天'],
    ['2026-12-17', '2026-12-20', false, ''],
    ['2026-12-16', '2026-12-16', true, ''],
  ])('judges the dates %s to %s (initial %s): "%s"', (start, end, initial, expected) => {
    expect(contractDateProblem(start, end, initial, '2026-12-16')).toBe(expected)
  })
})
