import { afterEach, beforeAll, beforeEach, describe, expect, it } from 'vitest'
import { generateKeyPair } from '../../../standin/crypto'
import { resetHttpForTests, setHttpTransport, type TransportRequest, type TransportResponse } from '../http'
import { runtimeSecretConfig } from '../runtimeConfig'
import { resetStorageForTests, storage, StorageKeys } from '../storage'
import { uninstallFakeBridge, useBrowserRuntimeForTests } from '../shell/fake'
import { appBootstrapConfigService, readImBootstrapConfig } from '../services/appBootstrapConfigService'
import { appFeatureEntitlementService, FeatureCode } from '../services/appFeatureEntitlementService'
import { appSettingRepository, feedbackStatusLabel } from './appSettingRepository'
import {
  banDetailFromBlackroom,
  banDetailFromExtra,
  banStatusText,
  blackroomRestrictedLabel,
  blackroomTickerText,
  durationText,
  durationWithExpiryText,
  readBlackroomRecord,
  reportPenaltyText,
  reportRepository,
  reportResultTitle,
  reportStatusMeta,
} from './reportRepository'
import { uploadRepository } from './uploadRepository'

type Route = (request: TransportRequest) => unknown

function serve(routes: Record<string, Route>) {
  const requests: TransportRequest[] = []
  setHttpTransport(async (request): Promise<TransportResponse> => {
    requests.push(request)
    const path = new URL(request.url).pathname
    const route = routes[path]
    if (!route) return { status: 404, headers: {}, bodyText: '<html>Not Found</html>' }
    const body = route(request)
    return { status: 200, headers: {}, bodyText: typeof body === 'string' ? body : JSON.stringify(body) }
  })
  return requests
}

let publicKey = ''
beforeAll(() => {
  publicKey = generateKeyPair().publicKeyBase64
})

beforeEach(() => {
  useBrowserRuntimeForTests()
  resetStorageForTests()
  localStorage.clear()
  resetHttpForTests()
  runtimeSecretConfig.useConfigForTests({ baseUrls: ['http://api.test'], rsaPublicKeyBase64: publicKey })
  appFeatureEntitlementService.resetClosed()
  appBootstrapConfigService.resetForTests()
})

afterEach(() => {
  uninstallFakeBridge()
  resetHttpForTests()
})

describe('moderation texts', () => {
  it.each([
    ['APPROVED', '已核实', 'success', '举报已核实'],
    ['REJECTED', '未核实', 'warning', '举报未核实'],
    ['CLOSED', '已关闭', 'closed', '举报未核实'],
    ['PENDING', '待审核', 'pending', '平台审核中'],
    ['weird', '待审核', 'pending', '举报未核实'],
  ])('status %s', (status, label, tone, title) => {
    expect(reportStatusMeta(status)).toEqual({ label, tone })
    expect(reportResultTitle(status)).toBe(title)
  })

  it.each([
    ['forever', '永久'],
    ['7d', '7 天'],
    ['', '--'],
    ['2w', '2w'],
  ])('durationText(%j) = %s', (code, out) => {
    expect(durationText(code)).toBe(out)
  })

  it.each([
    ['WARN', '', '处理结果：平台警告'],
    ['BAN', '30d', '处理结果：封禁30 天'],
    ['NONE', '', '处理结果：已记录'],
  ])('penalty %s', (resultAction, banDurationCode, out) => {
    expect(reportPenaltyText({ resultAction, banDurationCode })).toBe(out)
  })

  it('reads ban details from a notice extra', () => {
    expect(banDetailFromExtra({ scope: '', reason: '' })).toBeNull()
    const detail = banDetailFromExtra({ scope: 'community', banPost: '1', banComment: '1', duration: '3d', expireTime: 1714528800000, startTime: '2024-05-01 08:00:00' })
    expect(detail).toMatchObject({ scope: 'COMMUNITY', reason: '违反平台规范', restricted: ['发布动态', '评论'], duration: '3d', unbanned: false })
    expect(detail?.expireTime?.getTime()).toBe(1714528800000)
    expect(detail?.startTime?.getHours()).toBe(8)
  })

  it('reads blackroom records and their texts', () => {
    const account = readBlackroomRecord({ id: 1, maskedUsername: 'a**', reasonLabel: '诈骗', scope: 'account', banDurationCode: 'forever', displayStatus: 'expired' })
    const community = readBlackroomRecord({ maskedUsername: 'b**', reasonLabel: '社区功能限制：刷屏', scope: 'COMMUNITY', banDurationCode: '7d' })
    expect(blackroomRestrictedLabel(account)).toBe('登录、大神主页展示、接单')
    expect(blackroomRestrictedLabel(community)).toBe('刷屏')
    expect(blackroomTickerText(account)).toBe('a** 因诈骗被封禁账号 永久')
    expect(blackroomTickerText(community)).toBe('b** 因社区功能限制：刷屏被限制社区功能 7 天')
    expect(banDetailFromBlackroom(account)).toMatchObject({ scope: 'ACCOUNT', unbanned: true })
    expect(banStatusText(banDetailFromBlackroom(account))).toBe('已解除')
    expect(banStatusText({ unbanned: false, duration: 'forever', expireTime: null })).toBe('永久限制（不会自动解除）')
    expect(banStatusText({ unbanned: false, duration: '1d', expireTime: new Date(1000) }, 2000)).toBe('已到期（即将自动解除）')
    expect(banStatusText({ unbanned: false, duration: '1d', expireTime: new Date(3000) }, 2000)).toBe('限制中（到期自动解除）')
    expect(durationWithExpiryText('forever', null)).toBe('永久（不会自动解除）')
    expect(durationWithExpiryText('7d', new Date(2024, 4, 1, 9, 5))).toBe('7 天 · 至 2024-05-01 09:05')
  })
})

describe('reportRepository', () => {
  it('drops reasons without a code and clamps limits', async () => {
    serve({
      '/app/report/reasons': () => ({
        code: 200,
        data: [
          { reasonCode: 'FRAUD', reasonName: '诈骗', evidenceMaxCount: 20, contentMaxLength: 0, userSubmitTip: '写清楚' },
          { reasonName: '无代码' },
        ],
      }),
    })
    const reasons = await reportRepository.reasons('CHAT')
    expect(reasons).toHaveLength(1)
    expect(reasons[0]).toMatchObject({ code: 'FRAUD', evidenceMaxCount: 9, contentMaxLength: 1, submitTip: '写清楚' })
  })

  it('reads an upper-case PROVIDER target as a provider', async () => {
    const requests = serve({ '/app/report/target': () => ({ code: 200, data: { publicUserId: 'p1', kind: 'PROVIDER' } }) })
    expect(await reportRepository.resolveTarget('  alice ')).toMatchObject({ publicUserId: 'p1', isProvider: true })
    expect(requests[0].url).toContain('account=alice')
  })

  it('submits with the optional source fields only when present', async () => {
    const requests = serve({ '/app/report/user': () => ({ code: 200 }) })
    await reportRepository.submit({ sceneType: 'CHAT', conversationId: 'C2C1' }, 'p1', 'FRAUD', '内容', ['o1'])
    expect(JSON.parse(requests[0].body as string)).toEqual({
      targetPublicUserId: 'p1',
      sceneType: 'CHAT',
      reasonCode: 'FRAUD',
      content: '内容',
      evidenceOssIds: ['o1'],
      sourceConversationId: 'C2C1',
    })
  })

  it.each([
    ['an HTML error page', () => '<html>500</html>', '获取举报详情失败'],
    ['a server message', () => ({ code: 500, msg: '不存在' }), '不存在'],
  ])('fails with the fixed text or the server message for %s', async (_name, route, message) => {
    serve({ '/app/report/my/7%2F8': route })
    await expect(reportRepository.myReport('7/8')).rejects.toThrow(message)
  })

  it('reads my reports as a page', async () => {
    serve({ '/app/report/my': () => '{"code":200,"rows":[{"id":12345678901234567890,"status":"approved","createTime":"2024-05-01 10:00:00"}],"total":1}' })
    const page = await reportRepository.myReports()
    expect(page.total).toBe(1)
    expect(page.rows[0]).toMatchObject({ id: '12345678901234567890', status: 'APPROVED' })
    expect(page.rows[0].createTime?.toISOString()).toBe('2024-05-01T02:00:00.000Z')
  })
})

describe('uploadRepository', () => {
  const file = new File(['hello'], 'a.png', { type: 'image/png' })

  it.each([
    ['a complete answer', { code: '200', data: { url: ' http://f/a.png ', fileName: 'a.png', ossId: 'o1' } }, null],
    ['a server message', { code: 500, msg: '太大了' }, '太大了'],
    ['no message', { code: 500 }, '上传失败'],
    ['a missing ossId', { code: 200, data: { url: 'u' } }, '上传接口缺少 url 或 ossId'],
    ['a page that is not JSON', '<html>413</html>', '上传失败'],
  ])('%s', async (_name, answer, error) => {
    const requests = serve({ '/app/resource/oss/upload': () => answer })
    const result = uploadRepository.uploadFile(file)
    if (error) await expect(result).rejects.toThrow(error)
    else expect(await result).toEqual({ url: 'http://f/a.png', fileName: 'a.png', ossId: 'o1' })
    expect((requests[0].body as FormData).get('file')).toBeInstanceOf(Blob)
  })
})

describe('appSettingRepository', () => {
  it('reads features with snake_case keys and asks for an encrypted answer', async () => {
    const requests = serve({
      '/app/setting/features': () => ({ code: 200, data: { wallet_enabled: 'yes', star_show_enabled: 1, dispute_contact_hours: '0', featureEntitlements: [] } }),
    })
    const features = await appSettingRepository.getFeatures()
    expect(features).toEqual({ walletEnabled: true, premiumIdPurchaseEnabled: false, starShowEnabled: true, messageSearchEnabled: false, disputeContactHours: 24, featureEntitlements: null })
    expect(requests[0].headers['response-encrypt']).toBe('request-key')
  })

  it('reads the code as every answer does: "200" as text succeeds, another code fails with the fallback', async () => {
    serve({ '/app/setting/contact': () => ({ code: '200', data: { phone: '400' } }) })
    expect(await appSettingRepository.getContact()).toMatchObject({ servicePhone: '400' })
    serve({ '/app/setting/contact': () => ({ code: '500', msg: ' ', data: {} }) })
    await expect(appSettingRepository.getContact()).rejects.toThrow('获取联系我们失败')
  })

  it('reads the update check and the contact leniently', async () => {
    serve({
      '/app/setting/checkUpdate': () => ({ code: 0, data: { has_update: true, version: '2.0.0', latest_build: '', build: 12, download_url: 'https://u', changelog: '<p>x</p>' } }),
      '/app/setting/contact': () => ({ code: 200, data: { phone: '400', service_email: 'a@b', weChat: 'wx', feedbackDisabled: 'true' } }),
    })
    expect(await appSettingRepository.checkUpdate('macos', '1.0.0')).toMatchObject({ hasUpdate: true, latestVersion: '2.0.0', latestBuild: '12', updateUrl: 'https://u', changelogHtml: '<p>x</p>' })
    expect(await appSettingRepository.getContact()).toMatchObject({ servicePhone: '400', serviceEmail: 'a@b', serviceWeChat: 'wx', feedbackDisabled: true })
  })

  it('submits feedback without absent optional fields and answers the data flag', async () => {
    const requests = serve({ '/app/setting/feedback': () => ({ code: 200, data: true }) })
    expect(await appSettingRepository.submitFeedback({ platform: 'macos', content: '好' })).toBe(true)
    expect(JSON.parse(requests[0].body as string)).toEqual({ platform: 'macos', content: '好' })
  })

  it.each([
    [{ id: '1', content: '', status: 'closed', reply: '谢谢' }, '已回复'],
    [{ id: '1', content: '', status: 'CLOSED', reply: '' }, '已处理'],
    [{ id: '1', content: '', status: 'processing', reply: '' }, '处理中'],
    [{ id: '1', content: '', status: '', reply: '' }, '已提交'],
  ])('feedback label of %j', (summary, label) => {
    expect(feedbackStatusLabel(summary)).toBe(label)
  })
})

describe('appFeatureEntitlementService', () => {
  function features(entitlements: unknown) {
    serve({ '/app/setting/features': () => ({ code: 200, data: { messageSearchEnabled: true, featureEntitlements: entitlements } }) })
  }

  const rules = [
    { featureCode: 'online_status', enabled: true, canUse: true },
    { featureCode: 'device_model', enabled: 'yes', canUse: '1' },
    { featureCode: 'read_receipt', enabled: true, canUse: 'no', deniedReason: '需要会员' },
    { featureCode: 'voice_to_text', enabled: true, canUse: 'maybe' },
    { featureCode: 'message_translation', enabled: 1, canUse: true },
  ]

  it.each([
    ['online_status with its switch on', { onlineStatusEnabled: true, rules }, FeatureCode.onlineStatus, true],
    ['device_model follows the online-status switch (off)', { onlineStatusEnabled: false, rules }, FeatureCode.deviceModel, false],
    ['device_model follows the online-status switch (on)', { onlineStatusEnabled: 'true', rules }, FeatureCode.deviceModel, true],
    ['a rule whose canUse is "no" denies', { readReceiptEnabled: true, rules }, FeatureCode.readReceipt, false],
    ['an unknown word denies too', { voiceToTextEnabled: true, rules }, FeatureCode.voiceToText, false],
    ['the master switch off denies', { messageTranslationEnabled: 0, rules }, FeatureCode.messageTranslation, false],
    ['an unknown code is off', { onlineStatusEnabled: true, rules }, 'other', false],
  ])('%s', async (_name, entitlements, code, allowed) => {
    features(entitlements)
    await appFeatureEntitlementService.load()
    expect(appFeatureEntitlementService.canUse(code)).toBe(allowed)
    expect(appFeatureEntitlementService.messageSearchEnabled).toBe(true)
  })

  it('falls back to the closed state on a failed load and names the denial', async () => {
    features({ readReceiptEnabled: true, rules })
    await appFeatureEntitlementService.load()
    expect(appFeatureEntitlementService.deniedReason(FeatureCode.readReceipt)).toBe('需要会员')
    expect(appFeatureEntitlementService.deniedReason(FeatureCode.onlineStatus)).toBe('暂无使用权限')
    serve({})
    await appFeatureEntitlementService.load()
    expect(appFeatureEntitlementService.loaded).toBe(false)
    expect(appFeatureEntitlementService.messageSearchEnabled).toBe(false)
    expect(appFeatureEntitlementService.disputeContactHours).toBe(24)
  })
})

describe('appBootstrapConfigService', () => {
  it('reads a numeric-text appid with no edition and no sender', () => {
    expect(readImBootstrapConfig({ appid: '1400000001', serverAdmin: ' admin ' })).toEqual({
      imSdkAppId: 1400000001,
      imEdition: 'prod',
      serverAdmin: 'admin',
      businessNoticeSender: 'admin',
    })
    expect(readImBootstrapConfig({ appId: 0 })).toBeNull()
    expect(readImBootstrapConfig({ appId: 'x' })).toBeNull()
  })

  it('caches a good server answer and starts from the cache when the server fails', async () => {
    serve({ '/app/setting/imConfig': () => ({ code: 200, data: { sdkAppId: 77, edition: 'Trial', serverAdmin: 'Admin' } }) })
    expect(await appBootstrapConfigService.init()).toBe(true)
    expect(appBootstrapConfigService.isImTrial).toBe(true)
    expect(appBootstrapConfigService.isOfficialAccount('admin')).toBe(true)
    expect(appBootstrapConfigService.isBusinessNoticeSender('admin')).toBe(false)
    expect(appBootstrapConfigService.isBusinessNoticeSender('Admin')).toBe(true)
    expect(JSON.parse(storage.get(StorageKeys.imBootstrapConfigCache) as string)).toMatchObject({ sdkAppId: 77 })

    appBootstrapConfigService.resetForTests()
    serve({})
    expect(await appBootstrapConfigService.init()).toBe(true)
    expect(appBootstrapConfigService.config.imSdkAppId).toBe(77)
  })

  it('answers false without a cache or a usable answer, and keeps no bad config', async () => {
    serve({ '/app/setting/imConfig': () => ({ code: 200, data: { appId: -1 } }) })
    expect(await appBootstrapConfigService.init()).toBe(false)
    expect(storage.get(StorageKeys.imBootstrapConfigCache)).toBeNull()
  })
})
