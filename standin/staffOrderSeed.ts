// The order-service workbench's demo orders: what 13800000002 follows as order-service staff. Every
// filter of the workbench has rows (more than 40 in all, so the pager shows), and the special cases sit
// at fixed places: a frozen order, an outside-channel order whose channel refund is still due, one of an
// unregistered buyer, a split and a dispute with evidence. Times are relative to the moment of seeding.
import { GAMES } from './market/seed'

export interface StaffOrderEvent {
  title: string
  description: string
  time: string
}

export interface StoredStaffOrder {
  id: string
  orderNo: string
  staffUserId: string
  status: string
  orderSource: string
  gameId: string
  gameName: string
  serviceType: string
  zoneName: string
  packageName: string
  serviceSpec: string
  totalCents: number
  buyerUserId: string | null
  buyerNickname: string
  providerUserId: string | null
  masterName: string
  region: string
  roleName: string
  currentRank: string
  targetRank: string
  preference: string
  scheduleText: string
  buyerNote: string
  createTime: string
  payTime: string
  csDispatchDeadline: string
  hallPublishTime: string
  hallDeadline: string
  grabTime: string
  grabSource: string
  groupNo: string
  groupChatId: string
  externalOrderNo: string
  externalBuyerRef: string
  frozen: boolean
  frozenReason: string
  frozenTime: string
  cancellable: boolean
  externalRefundPending: boolean
  proofs: { kind: string; url: string; caption: string; uploadedAt: string }[]
  dispute: Record<string, unknown> | null
  split: Record<string, unknown> | null
  events: StaffOrderEvent[]
  version: number
}

/** Server wall time in UTC+08:00, as "2026-12-16 20:05:00". */
export function serverClock(ms: number): string {
  const shifted = new Date(ms + 8 * 3600_000).toISOString()
  return `${shifted.slice(0, 10)} ${shifted.slice(11, 19)}`
}

export function emptyStaffOrder(fields: Partial<StoredStaffOrder> & Pick<StoredStaffOrder, 'id' | 'orderNo' | 'staffUserId'>): StoredStaffOrder {
  return {
    status: 'PENDING_DISPATCH',
    orderSource: 'HOME_DISPATCH',
    gameId: '',
    gameName: '',
    serviceType: 'COMPANION',
    zoneName: '',
    packageName: '',
    serviceSpec: '',
    totalCents: 0,
    buyerUserId: null,
    buyerNickname: '',
    providerUserId: null,
    masterName: '',
    region: '',
    roleName: '',
    currentRank: '',
    targetRank: '',
    preference: '',
    scheduleText: '',
    buyerNote: '',
    createTime: '',
    payTime: '',
    csDispatchDeadline: '',
    hallPublishTime: '',
    hallDeadline: '',
    grabTime: '',
    grabSource: '',
    groupNo: '',
    groupChatId: '',
    externalOrderNo: '',
    externalBuyerRef: '',
    frozen: false,
    frozenReason: '',
    frozenTime: '',
    cancellable: false,
    externalRefundPending: false,
    proofs: [],
    dispute: null,
    split: null,
    events: [],
    version: 1,
    ...fields,
  }
}

const STATUS_CYCLE = ['PENDING_DISPATCH', 'HALL_OPEN', 'IN_SERVICE', 'SUBMITTED', 'PENDING_DISPATCH', 'COMPLETED', 'DISPUTE', 'IN_SERVICE']
const BUYERS: [string | null, string][] = [
  ['1790000000000000001', '演示用户一'],
  ['1790000000000001002', '小鹿乱撞'],
  ['1790000000000001007', '糖不甩'],
  ['1790000000000001004', '橘子汽水'],
]
const MASTERS: [string, string][] = [
  ['1790000000000001008', '大熊'],
  ['1790000000000001011', '江河'],
  ['1790000000000000102', '阿杰教练'],
]
const PACKAGES: Record<string, [string, string, number][]> = {
  COMPANION: [
    ['娱乐陪玩 1 小时', '1 小时', 3000],
    ['娱乐陪玩 3 小时', '3 小时', 8000],
    ['通宵陪玩', '8 小时', 18800],
  ],
  COACHING: [
    ['上分教学 3 局', '3 局', 4500],
    ['新手入门课', '1 课时', 2550],
  ],
}
export const STAFF_ORDER_GROUP = 'order_grp_1004'
const START_PICTURE = '/standin-gifts/proof-start.svg'
const FINISH_PICTURE = '/standin-gifts/proof-finish.svg'
const GRABBED = new Set(['IN_SERVICE', 'SUBMITTED', 'COMPLETED', 'DISPUTE'])

/** The seeded orders of one staff member, newest first. */
export function seedStaffOrders(staffUserId: string, now = Date.now()): StoredStaffOrder[] {
  const orders: StoredStaffOrder[] = []
  for (let i = 0; i < 46; i += 1) {
    const created = now - (i * 53 + 7) * 60_000
    const status = STATUS_CYCLE[i % STATUS_CYCLE.length]
    const game = GAMES[i % GAMES.length]
    const serviceType = game.id === '103' || i % 3 === 2 ? 'COACHING' : 'COMPANION'
    const [packageName, serviceSpec, cents] = PACKAGES[serviceType][i % PACKAGES[serviceType].length]
    const [buyerUserId, buyerNickname] = BUYERS[i % BUYERS.length]
    const [providerUserId, masterName] = MASTERS[i % MASTERS.length]
    const grabbed = GRABBED.has(status)
    const order = emptyStaffOrder({
      id: String(880_001 + i),
      orderNo: `SO2026${String(1_216_000 + i).padStart(8, '0')}`,
      staffUserId,
      status,
      gameId: game.id,
      gameName: game.gameName,
      serviceType,
      zoneName: game.zones[i % Math.max(1, game.zones.length)]?.zoneName ?? '',
      packageName,
      serviceSpec,
      totalCents: cents,
      buyerUserId,
      buyerNickname,
      providerUserId: grabbed ? providerUserId : null,
      masterName: grabbed ? masterName : '',
      roleName: i % 2 ? `玩家${100 + i}` : '',
      currentRank: i % 4 === 0 ? '黄金 II' : '',
      preference: i % 5 === 0 ? '女声优先' : '',
      scheduleText: serviceType === 'COMPANION' && i % 3 === 0 ? '今晚 20:00 之后' : '',
      buyerNote: i === 1 ? '<b>别迟到</b>，开局前私聊我' : i % 4 === 1 ? '希望耐心一点' : '',
      createTime: serverClock(created),
      payTime: serverClock(created + 60_000),
      csDispatchDeadline: status === 'PENDING_DISPATCH' ? serverClock(Math.max(now, created) + 15 * 60_000) : '',
      hallPublishTime: status === 'PENDING_DISPATCH' ? '' : serverClock(created + 5 * 60_000),
      hallDeadline: status === 'HALL_OPEN' ? serverClock(now + 25 * 60_000) : '',
      grabTime: grabbed ? serverClock(created + 9 * 60_000) : '',
      grabSource: grabbed && i % 3 === 0 ? 'AUTO' : grabbed ? 'GRAB' : '',
      groupNo: grabbed ? `G${String(50_000 + i)}` : '',
      groupChatId: grabbed ? STAFF_ORDER_GROUP : '',
      events: i % 2 === 0 ? [] : [{ title: '创建订单', description: '买家下单并付款', time: serverClock(created) }],
    })
    if (status === 'SUBMITTED' || status === 'COMPLETED') {
      order.proofs = [
        { kind: 'START', url: START_PICTURE, caption: '', uploadedAt: serverClock(created + 12 * 60_000) },
        { kind: 'FINISH', url: FINISH_PICTURE, caption: '', uploadedAt: serverClock(created + 70 * 60_000) },
      ]
    }
    if (status === 'DISPUTE') {
      order.dispute = {
        id: `D${order.id}`,
        disputeNo: `DP${order.orderNo.slice(2)}`,
        status: 'OPEN',
        applicantRole: 'BUYER',
        reason: '服务时长不足',
        description: '约定 3 小时，实际 1 小时就下线了',
        evidenceUrls: [START_PICTURE, FINISH_PICTURE],
        createTime: serverClock(created + 80 * 60_000),
      }
    }
    orders.push(order)
  }
  // The special cases, at fixed places the journeys and `make run` can rely on.
  const frozen = orders[7]
  Object.assign(frozen, { frozen: true, frozenReason: '买家反馈账号异常', frozenTime: serverClock(now - 30 * 60_000) })
  const refundDue = orders[3]
  Object.assign(refundDue, {
    status: 'CANCELLED',
    orderSource: 'EXTERNAL_CHANNEL',
    externalOrderNo: 'TB-20261216-0003',
    externalRefundPending: true,
    proofs: [],
    events: [
      { title: '创建订单', description: '渠道录单', time: refundDue.createTime },
      { title: '撤销录单', description: '订单号录错，重新录入', time: serverClock(now - 20 * 60_000) },
    ],
  })
  const unregistered = orders[9]
  Object.assign(unregistered, {
    status: 'HALL_OPEN',
    orderSource: 'EXTERNAL_CHANNEL',
    buyerUserId: null,
    buyerNickname: '王先生 尾号 6688',
    externalBuyerRef: '王先生 尾号 6688',
    externalOrderNo: 'XY_77810021',
    cancellable: true,
    providerUserId: null,
    masterName: '',
    hallDeadline: serverClock(now + 40 * 60_000),
  })
  const split = orders[2]
  split.split = {
    allAccepted: false,
    members: [
      { slotNo: 0, owner: true, status: 'OWNER', user: { nickname: split.masterName, avatar: '' }, percent: 50, amount: '40.00', startProof: true, finishProof: false },
      { slotNo: 1, owner: false, status: 'ACCEPTED', user: { nickname: '江河', avatar: '' }, percent: 30, amount: '24.00', startProof: false, finishProof: false },
      { slotNo: 2, owner: false, status: 'OPEN', user: {}, percent: 20, amount: null, startProof: false, finishProof: false },
    ],
  }
  return orders
}
