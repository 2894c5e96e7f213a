// The platform's own packages per game and service type, with their groups and zone lists (an empty list
// means every zone), which self orders and staff package quotes use. One game and type has none, so the
// empty case can be seen.
import { ApiPath } from '../../ui/core/apiPath'
import { ok, type StandinApi } from '../api'
import { GAMES } from '../market/seed'

export interface PlatformPackage {
  id: string
  packageName: string
  description: string
  price: string
  durationMinutes: number
  serviceSpec: string
  gameId: string
  serviceType: string
  groupId: string
  groupName: string
  zoneIds: string[]
}

export function platformPackages(gameId: string, serviceType: string): PlatformPackage[] {
  const game = GAMES.find((g) => g.id === gameId)
  const type = serviceType.toUpperCase()
  if (!game || (game.id === '103' && type === 'COMPANION')) return []
  const zones = game.zones.map((zone) => zone.id)
  const base = (n: number, fields: Partial<PlatformPackage>): PlatformPackage => ({
    id: `P${game.id}${type === 'COMPANION' ? 'C' : 'L'}${n}`,
    packageName: '',
    description: '',
    price: '0.00',
    durationMinutes: 60,
    serviceSpec: '',
    gameId: game.id,
    serviceType: type,
    groupId: '',
    groupName: '',
    zoneIds: [],
    ...fields,
  })
  if (type === 'COMPANION') {
    return [
      base(1, { packageName: '娱乐陪玩 1 小时', description: '语音开黑，轻松上分', price: '30.00', serviceSpec: '1 小时', groupId: 'PG1', groupName: '日常陪玩' }),
      base(2, { packageName: '娱乐陪玩 3 小时', description: '三小时连玩，中途可休息', price: '80.00', durationMinutes: 180, serviceSpec: '3 小时', groupId: 'PG1', groupName: '日常陪玩', zoneIds: zones.slice(0, 1) }),
      base(3, { packageName: '通宵陪玩', description: '晚 10 点到早 6 点', price: '188.00', durationMinutes: 480, serviceSpec: '8 小时', groupId: 'PG2', groupName: '长时套餐', zoneIds: zones.slice(1) }),
    ]
  }
  return [
    base(1, { packageName: '上分教学 3 局', description: '对局复盘，针对性讲解', price: '45.00', durationMinutes: 90, serviceSpec: '3 局', zoneIds: zones }),
    base(2, { packageName: '新手入门课', description: '从操作到意识，一课打基础', price: '25.50', durationMinutes: 60, serviceSpec: '1 课时' }),
  ]
}

export function register(api: StandinApi): void {
  api.route('GET', ApiPath.serviceOrderPackageTemplates, (ctx) => {
    return ok(platformPackages((ctx.query.get('gameId') ?? '').trim(), (ctx.query.get('serviceType') ?? '').trim()))
  }, { auth: true })
}
