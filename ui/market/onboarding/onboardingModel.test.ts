import { mount } from '@vue/test-utils'
import { describe, expect, it } from 'vitest'
import OnboardingProgressCard from './components/OnboardingProgressCard.vue'
import { providerEntry, readApplication, readOnboardingGames, selectorReducer, zonesOfIntent, type SelectorState, type EntryInput } from './onboardingModel'

const A = { id: '101', name: '星陨战场' }
const B = { id: '102', name: '雾谷传说' }

function state(patch: Partial<SelectorState> = {}): SelectorState {
  return { selected: {}, existing: {}, gameQuota: 1, directionQuota: 1, ...patch }
}

describe('selector reducer', () => {
  it.each([
    ['basic quota: a second game switches', state({ selected: { '101': ['COMPANION'] } }), { kind: 'toggle-game', game: B }, { '102': [] }, '已切换为雾谷传说'],
    ['basic quota: a second type switches', state({ selected: { '101': ['COMPANION'] } }), { kind: 'toggle-service', game: A, serviceType: 'COACHING' }, { '101': ['COACHING'] }, '已切换为练'],
    ['two games allowed', state({ gameQuota: 2, selected: { '101': [] } }), { kind: 'toggle-game', game: B }, { '101': [], '102': [] }, ''],
    ['quota reached with existing', state({ gameQuota: 1, existing: { '101': ['COACHING'] } }), { kind: 'toggle-game', game: B }, {}, '当前权益最多选择 1 个游戏'],
    ['an existing game stays', state({ existing: { '101': ['COACHING'] } }), { kind: 'toggle-game', game: A }, {}, '已有游戏不可移除，可在下一步添加新的服务方向'],
    ['an existing direction stays', state({ existing: { '101': ['COACHING'] } }), { kind: 'toggle-service', game: A, serviceType: 'COACHING' }, {}, '该服务方向已开通，不可重复选择或取消'],
    ['the direction quota with an existing type', state({ directionQuota: 1, existing: { '101': ['COACHING'] } }), { kind: 'toggle-service', game: A, serviceType: 'COMPANION' }, {}, '每个游戏最多选择 1 个服务'],
    ['removing the last type drops a new game', state({ selected: { '101': ['COMPANION'] } }), { kind: 'toggle-service', game: A, serviceType: 'COMPANION' }, {}, ''],
  ] as const)('%s', (_name, before, event, selected, message) => {
    const result = selectorReducer(before, event)
    expect(result.state.selected).toEqual(selected)
    expect(result.message?.text ?? '').toBe(message)
  })

  it('submits all zones of a game when none is stored, none for a game without zones', () => {
    const zones = [{ id: 'z1', zoneName: '一区' }, { id: 'z2', zoneName: '二区' }]
    expect(zonesOfIntent({ zones }, undefined)).toEqual(['z1', 'z2'])
    expect(zonesOfIntent({ zones }, ['z2', 'zx'])).toEqual(['z2'])
    expect(zonesOfIntent({ zones: [] }, ['z1'])).toEqual([])
  })
})

describe('onboarding records', () => {
  it('refuses an application id "0" and builds an old single intent', () => {
    expect(() => readApplication({ id: '0' })).toThrow('入驻申请ID 格式异常')
    const application = readApplication({ id: '9', intentGameId: '101', intentGameName: '星陨战场', intentServiceType: 'COMPANION', maxGameCountSnapshot: 'x' })
    expect(application.status).toBe('WAITING_ASSIGNMENT')
    expect(application.intents).toMatchObject([{ gameId: '101', reviewStatus: 'PENDING', id: null }])
    expect(application.maxGameCountSnapshot).toBe(1)
  })

  it('offers only games with an id, an onboarding service type and http icons', () => {
    const games = readOnboardingGames([
      { id: '0', gameName: 'x', serviceTypes: [{ serviceType: 'COACHING', onboardingEnabled: '1' }] },
      { id: '7', gameName: '无方向', serviceTypes: [{ serviceType: 'COACHING', onboardingEnabled: 0 }] },
      { id: '8', gameName: '有方向', iconUrl: 'javascript:alert(1)', serviceTypes: [{ serviceType: 'COACHING', onboardingEnabled: 1 }, { serviceType: 'COACHING', onboardingEnabled: '1' }], zones: [{ id: 'z', zoneName: '' }] },
    ])
    expect(games).toEqual([{ id: '8', name: '有方向', iconUrl: '', themeColor: '', serviceTypes: ['COACHING'], zones: [] }])
  })
})

describe('Me hub entry', () => {
  const eligible = { staff: false, realNameVerified: true, walletActive: true, allowed: true, blockReason: '' }
  const base: EntryInput = { identity: 'not-provider', eligibility: eligible, application: null, youthMode: false, consoleLoaded: false }
  it.each([
    ['eligible player', base, ['大神入驻', '选择游戏与服务方向，申请成为大神', '申请', 'onboarding']],
    ['youth mode', { ...base, youthMode: true }, ['大神入驻', '选择游戏与服务方向，申请成为大神', '申请', 'toast']],
    ['not verified', { ...base, eligibility: { ...eligible, realNameVerified: false } }, ['大神入驻', '完成实名认证后申请成为大神', '去认证', 'kyc']],
    ['wallet inactive', { ...base, eligibility: { ...eligible, walletActive: false, blockReason: '钱包已冻结' } }, ['大神入驻', '钱包已冻结', '去处理', 'wallet']],
    ['eligibility unknown', { ...base, eligibility: null }, ['大神入驻', '选择游戏与服务方向，申请成为大神', '申请', 'kyc']],
    ['provider with a console', { ...base, identity: 'provider', consoleLoaded: true }, ['大神中心', '运营资料暂时无法获取，请重试', '重试', 'desk']],
    ['unknown identity', { ...base, identity: 'unknown' }, ['大神服务', '身份状态暂时无法获取，请重试', '重试', 'none']],
  ] as [string, EntryInput, string[]][])('%s', (_name, input, [title, subtitle, trailing, action]) => {
    const entry = providerEntry(input)
    expect([entry.title, entry.subtitle, entry.trailing, entry.action.kind]).toEqual([title, subtitle, trailing, action])
  })

  it('hides the entry from staff who are not providers', () => {
    expect(providerEntry({ ...base, eligibility: { ...eligible, staff: true } }).shown).toBe(false)
  })
})

describe('the progress card', () => {
  it.each([
    ['a cancelled application', 'CANCELLED', ['PENDING', 'APPROVED'], ['已取消', '已通过']],
    ['an application under review', 'COMMUNICATING', ['PENDING', 'REJECTED'], ['审核中', '未通过']],
  ])('names the directions of %s', (_name, status, reviews, words) => {
    const application = readApplication({ id: '1', status, intents: reviews.map((reviewStatus, at) => ({ gameId: String(101 + at), gameName: '星陨战场', serviceType: 'COMPANION', reviewStatus })) })
    const card = mount(OnboardingProgressCard, { props: { application } })
    expect(card.findAll('.onboarding-intents li > span.desk-muted').map((word) => word.text())).toEqual(words)
    card.unmount()
  })
})
