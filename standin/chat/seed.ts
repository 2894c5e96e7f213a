// The demo seed of the chat world: both demo accounts find living chats after sign-in. Peers with
// nicknames and avatars, groups where each account is owner, administrator and member (one of them
// large, one muted for all, one asking for approval), an official account, and history of every kind
// over the past days, with pinned, muted, unread and mentioning rows. Times are relative to the
// moment of seeding, so "昨天" and dates before it always appear.
import { TYPES } from './constants'
import { avatarSvg, sceneryPng, type Rgb } from './pictures'
import type { ChatWorld } from './world'
import { seedRichMessages } from './mediaSeed'

export const DEMO1 = '1790000000000000001'
export const DEMO2 = '1790000000000000002'
export const DEMO_ACCOUNTS = [DEMO1, DEMO2] as const
/** The official account (the platform's user of the same id is marked official): it only sends notices. */
export const OFFICIAL_ID = '1790000000000001005'

export const GROUP_FREE = 'orvane_free'
export const GROUP_APPLY = 'orvane_apply'
export const GROUP_BIG = 'orvane_big'
export const GROUP_NOTICE = 'orvane_notice'
/** Demo 1's community group of 250 members (demo 2 an administrator, a few muted). */
export const GROUP_COMMUNITY = 'orvane_community'
/** Demo 1's work group ("Private"). */
export const GROUP_WORK = 'orvane_work'
export const COMMUNITY_GROUP_SIZE = 250
/** Public community groups that anyone may join at once, listed by game in the community's directory. */
export const COMMUNITY_DIRECTORY = [
  { groupID: 'orvane_cg_star', name: '星陨战场上分营', gameId: '101', color: '#5e35b1', letter: '星', intro: '每晚组队冲分，欢迎各段位' },
  { groupID: 'orvane_cg_fog', name: '雾谷传说探险队', gameId: '102', color: '#00838f', letter: '雾', intro: '地图探索与剧情讨论' },
  { groupID: 'orvane_cg_steel', name: '钢铁车道车友会', gameId: '103', color: '#ef6c00', letter: '钢', intro: '周末车队赛报名处' },
] as const
export const GROUP_ORDER = 'order_grp_1004'

/**
 * Seeded peers: id, nickname, avatar colour. Most are the platform's demo users (the stand-in's social
 * fixtures), so that profiles, follows and chats tell of the same people; the coach with 30 unread
 * messages and the night owl with 200 are chat users of their own (journeys name them).
 */
export const PEERS = [
  ['1790000000000001002', '小鹿乱撞', '#e57373'],
  ['1790000000000000102', '阿杰教练', '#64b5f6'],
  ['1790000000000000103', '夜猫子', '#9575cd'],
  ['1790000000000001007', '糖不甩', '#f06292'],
  ['1790000000000001008', '大熊', '#4db6ac'],
  ['1790000000000001004', '橘子汽水', '#ffb74d'],
  ['1790000000000001011', '江河', '#7986cb'],
  ['1790000000000001006', '林风', '#81c784'],
  ['1790000000000001012', '桃桃', '#ba68c8'],
  ['1790000000000001009', '雪见', '#a1887f'],
] as const

const [P1, P2, P3, P4, P5, P6, P7, P8, P9, P10] = PEERS.map((p) => p[0])
/** Platform demo users with a short chat of their own. */
const COACH_CHEN = '1790000000000001001'
const MO_YING = '1790000000000001003'
const EXTRA_PEERS = [
  [COACH_CHEN, '陈澈', '#42a5f5'],
  [MO_YING, '墨影', '#7e57c2'],
] as const

/** How many members the large group has (the demo accounts and peers included). */
export const BIG_GROUP_FILLERS = 56

const MINUTE = 60_000
const HOUR = 60 * MINUTE
const DAY = 24 * HOUR

function textOf(text: string) {
  return { text }
}

function envelope(type: string, data: Record<string, unknown>): string {
  return JSON.stringify({ type, ver: 1, data })
}

export function seedDemoWorld(world: ChatWorld): void {
  const now = Date.now()
  const ago = (ms: number) => now - ms
  const picture = (name: string, bytes: Uint8Array, type: string) => world.storeFile(bytes, name, type)

  // ---- People ----
  // A user who already has an avatar (the platform's demo users may come first) keeps it.
  const avatarOf = (id: string, character: string, colour: string) =>
    world.users.get(id)?.avatar || picture(`avatar-${id}.svg`, avatarSvg(character, colour), 'image/svg+xml')
  world.registerUser({ userID: DEMO1, nick: '演示用户一', avatar: avatarOf(DEMO1, '一', '#5c6bc0'), selfSignature: '周末常在线，欢迎组队', gender: TYPES.GENDER_MALE, location: '上海' })
  world.registerUser({ userID: DEMO2, nick: '演示用户二', avatar: avatarOf(DEMO2, '二', '#26a69a'), selfSignature: '陪玩 · 教学 · 上分', gender: TYPES.GENDER_FEMALE, location: '杭州' })
  for (const [id, nick, colour] of [...PEERS, ...EXTRA_PEERS]) {
    world.registerUser({ userID: id, nick, avatar: avatarOf(id, nick, colour), selfSignature: world.users.get(id)?.selfSignature || `${nick}的签名` })
  }
  world.registerUser({ userID: OFFICIAL_ID, nick: 'Orvane 官方', avatar: avatarOf(OFFICIAL_ID, 'O', '#ef6c00'), selfSignature: '平台公告与活动' })
  const fillers: string[] = []
  for (let i = 1; i <= BIG_GROUP_FILLERS; i += 1) {
    const id = `17900000000000020${String(i).padStart(2, '0')}`
    world.registerUser({ userID: id, nick: `车队成员${String(i).padStart(2, '0')}`, avatar: '' })
    fillers.push(id)
  }

  // ---- Pictures and a file ----
  const images = [
    { url: picture('sunset.png', sceneryPng(640, 400, [255, 153, 102], [76, 140, 74]), 'image/png'), width: 640, height: 400 },
    { url: picture('lake.png', sceneryPng(400, 600, [110, 170, 230], [60, 110, 150]), 'image/png'), width: 400, height: 600 },
    { url: picture('meadow.png', sceneryPng(480, 320, [170, 210, 250], [120, 180, 90]), 'image/png'), width: 480, height: 320 },
  ]
  const stickerUrl = picture('sticker-cheer.png', sceneryPng(160, 160, [255, 230, 120], [255, 170, 60] as Rgb), 'image/png')
  const guide = new TextEncoder().encode('开黑指南\n1. 先进语音\n2. 报位置\n3. 别送\n')
  const fileUrl = picture('开黑指南.txt', guide, 'text/plain;charset=utf-8')
  const imagePayload = (i: number) => ({
    uuid: `seed-image-${i}`,
    imageFormat: 'image/png',
    imageInfoArray: [0, 1, 2].map((type) => ({ type, sizeType: type, url: images[i].url, width: images[i].width, height: images[i].height, size: 20480 })),
  })
  const filePayload = { uuid: 'seed-file-1', fileName: '开黑指南.txt', fileSize: guide.length, fileUrl, downloadFlag: 2 }
  const stickerPayload = {
    data: envelope('bv_sticker', { source: 'store', packId: '1001', assetId: '5', url: stickerUrl, hash: '' }).replace(/"(packId|assetId)":"(\d+)"/g, '"$1":$2'),
    description: '[表情]',
    extension: 'bv_sticker',
  }
  const cardPayload = (userId: string, nickname: string, avatar: string) => ({
    data: envelope('bv_card', { userId, nickname, avatar, bio: '资深陪玩，声音好听' }),
    description: `[名片] ${nickname}`,
    extension: 'bv_card',
  })
  const locationPayload = { description: '上海市徐汇区漕溪北路 88 号\n星游电竞馆', longitude: 121.436, latitude: 31.188 }

  // ---- Groups ----
  world.putGroup({ groupID: GROUP_FREE, name: '开黑交流群', ownerID: DEMO1, type: TYPES.GRP_PUBLIC, joinOption: TYPES.JOIN_OPTIONS_FREE_ACCESS, notification: '每晚八点固定车，迟到自觉补位', introduction: '一起开黑，友善交流', avatar: avatarOf(GROUP_FREE, '黑', '#546e7a'), createTime: Math.floor(ago(9 * DAY) / 1000) })
  world.putMember(GROUP_FREE, DEMO2, 'Admin')
  for (const id of [P1, P3, MO_YING, P4, P5, P6]) world.putMember(GROUP_FREE, id)
  world.putMember(GROUP_FREE, P4, 'Member', '糖不甩·辅助')

  world.putGroup({ groupID: GROUP_APPLY, name: '高手进阶营', ownerID: DEMO2, type: TYPES.GRP_PUBLIC, joinOption: TYPES.JOIN_OPTIONS_NEED_PERMISSION, notification: '入营需审核，请写明段位', introduction: '高段位交流与复盘', avatar: avatarOf(GROUP_APPLY, '营', '#8d6e63'), createTime: Math.floor(ago(8 * DAY) / 1000) })
  for (const id of [P2, P3, P7]) world.putMember(GROUP_APPLY, id)

  world.putGroup({ groupID: GROUP_BIG, name: '全服车队大群', ownerID: P2, type: TYPES.GRP_PUBLIC, joinOption: TYPES.JOIN_OPTIONS_NEED_PERMISSION, notification: '禁止广告，违者禁言', introduction: '全服最大的车队群', avatar: avatarOf(GROUP_BIG, '车', '#3949ab'), createTime: Math.floor(ago(30 * DAY) / 1000) })
  world.putMember(GROUP_BIG, DEMO1, 'Admin')
  world.putMember(GROUP_BIG, DEMO2)
  for (const id of [P1, P3, P4, P5, P6, P7, P8, P9, P10, OFFICIAL_ID]) world.putMember(GROUP_BIG, id)
  for (const id of fillers) world.putMember(GROUP_BIG, id)
  world.setMemberMute(GROUP_BIG, P5, now + DAY)

  world.putGroup({ groupID: GROUP_NOTICE, name: '赛事公告群', ownerID: P9, type: TYPES.GRP_PUBLIC, joinOption: TYPES.JOIN_OPTIONS_FREE_ACCESS, muteAllMembers: true, notification: '本群仅发布赛事公告', avatar: avatarOf(GROUP_NOTICE, '赛', '#c62828'), createTime: Math.floor(ago(20 * DAY) / 1000) })
  world.putMember(GROUP_NOTICE, P1, 'Admin')
  for (const id of [DEMO1, DEMO2, P4]) world.putMember(GROUP_NOTICE, id)

  // The community group: every seeded person, then numbered members up to 250.
  world.putGroup({ groupID: GROUP_COMMUNITY, name: '峡谷开黑社区', ownerID: DEMO1, type: TYPES.GRP_COMMUNITY, joinOption: TYPES.JOIN_OPTIONS_NEED_PERMISSION, notification: '社区群规：友善交流，禁止广告，组队请报段位和位置', introduction: '峡谷玩家的开黑社区', avatar: avatarOf(GROUP_COMMUNITY, '峡', '#00897b'), createTime: Math.floor(ago(7 * DAY) / 1000) })
  world.putMember(GROUP_COMMUNITY, DEMO2, 'Admin')
  const communityMembers = [P1, P2, P3, P4, P5, P6, P7, P8, P9, P10, COACH_CHEN, MO_YING, ...fillers]
  for (let i = 1; communityMembers.length < COMMUNITY_GROUP_SIZE - 2; i += 1) {
    const id = `1790000000000003${String(i).padStart(3, '0')}`
    world.registerUser({ userID: id, nick: `社区成员${String(i).padStart(3, '0')}`, avatar: '' })
    communityMembers.push(id)
  }
  for (const id of communityMembers) world.putMember(GROUP_COMMUNITY, id)
  for (const id of [P5, fillers[2], communityMembers[100]]) world.setMemberMute(GROUP_COMMUNITY, id, now + DAY)

  world.putGroup({ groupID: GROUP_WORK, name: '陪练排班工作群', ownerID: DEMO1, type: TYPES.GRP_WORK, joinOption: TYPES.JOIN_OPTIONS_NEED_PERMISSION, notification: '', introduction: '排班与交接', avatar: avatarOf(GROUP_WORK, '工', '#6d4c41'), createTime: Math.floor(ago(7 * DAY) / 1000) })
  for (const id of [DEMO2, P1, P3, P4]) world.putMember(GROUP_WORK, id)

  // ---- History ----
  const c2c = (from: string, to: string, timeMs: number, payload: Record<string, unknown> | string, type: string = TYPES.MSG_TEXT, extra: Record<string, unknown> = {}) =>
    world.addHistory({ from, to, timeMs, type, payload: typeof payload === 'string' ? textOf(payload) : payload, extra })
  const inGroup = (from: string, groupID: string, timeMs: number, payload: Record<string, unknown> | string, type: string = TYPES.MSG_TEXT, atUserList: string[] = []) =>
    world.addHistory({ from, groupID, timeMs, type, payload: typeof payload === 'string' ? textOf(payload) : payload, atUserList })
  const tip = (groupID: string, timeMs: number, payload: Record<string, unknown>) =>
    world.addHistory({ from: String(payload.operatorID ?? ''), groupID, timeMs, type: TYPES.MSG_GRP_TIP, payload: { groupProfile: { groupID }, operatorInfo: world.operatorInfo(payload.operatorID), ...payload } })

  for (const me of DEMO_ACCOUNTS) {
    const other = me === DEMO1 ? DEMO2 : DEMO1
    const shift = me === DEMO1 ? 0 : 7 * MINUTE

    // The official account: notices only, pinned.
    c2c(OFFICIAL_ID, me, ago(6 * DAY + shift), '欢迎来到 Orvane！在这里找到你的专属陪玩与教练。')
    c2c(OFFICIAL_ID, me, ago(2 * DAY + shift), '安全提示：平台不会以任何理由索要密码或验证码，客服电话 400-800-1234。')
    c2c(OFFICIAL_ID, me, ago(3 * HOUR + shift), '周末活动上线：连续签到 3 天送新人礼包，详情 https://example.com/events/weekend')
    world.setConversationState(me, `C2C${OFFICIAL_ID}`, { isPinned: true, unreadCount: 1 })

    // P1: pinned, mixed kinds over several days.
    c2c(P1, me, ago(5 * DAY + 2 * HOUR + shift), '你好呀，今晚有空一起打排位吗？[e:smile]')
    c2c(me, P1, ago(5 * DAY + HOUR + shift), '可以，八点见')
    c2c(P1, me, ago(4 * DAY + shift), imagePayload(0), TYPES.MSG_IMAGE)
    c2c(P1, me, ago(26 * HOUR + shift), cardPayload(P5, '大熊', world.users.get(P5)?.avatar ?? ''), TYPES.MSG_CUSTOM)
    c2c(me, P1, ago(25 * HOUR + shift), '收到，回头加他')
    c2c(P1, me, ago(40 * MINUTE + shift), stickerPayload, TYPES.MSG_CUSTOM)
    world.setConversationState(me, `C2C${P1}`, { isPinned: true, unreadCount: 1 })

    // P2: 40 messages, the newest 30 unread, with two links among them.
    for (let i = 0; i < 10; i += 1) c2c(i % 2 ? me : P2, i % 2 ? P2 : me, ago(3 * DAY - i * 5 * MINUTE + shift), `训练安排第 ${i + 1} 条`)
    for (let i = 0; i < 30; i += 1) {
      let text = `阿杰教练的第 ${i + 1} 条训练笔记`
      if (i === 3) text = '攻略见 https://example.com/guide ，地图在 https://example.org/map'
      if (i === 12) text = '见 https://example.com/a。电话 +86 138-0013-8000，日期 2024-05-01'
      if (i === 20) text = '有问题打我电话 13800138000 [e:thumbsup]'
      c2c(P2, me, ago(5 * HOUR - i * 4 * MINUTE + shift), text)
    }
    world.setConversationState(me, `C2C${P2}`, { unreadCount: 30 })

    // P3: a long conversation of 200 messages, all read.
    for (let i = 0; i < 200; i += 1) {
      const mine = i % 3 === 1
      c2c(mine ? me : P3, mine ? P3 : me, ago(2 * DAY + 4 * HOUR - i * 3 * MINUTE + shift), mine ? `我的第 ${i + 1} 句` : `夜猫子的第 ${i + 1} 句`)
    }

    // Two platform users with a few words each.
    c2c(COACH_CHEN, me, ago(3 * DAY + 2 * HOUR + shift), '这周的陪练时间表发你了，有空看看')
    c2c(me, COACH_CHEN, ago(3 * DAY + HOUR + shift), '好的，谢谢陈教练')
    c2c(MO_YING, me, ago(5 * DAY + 4 * HOUR + shift), '云海牧歌四排缺一，来吗？')

    // P4: a file and a location.
    c2c(P4, me, ago(6 * DAY + 3 * HOUR + shift), filePayload, TYPES.MSG_FILE)
    c2c(P4, me, ago(6 * DAY + 2 * HOUR + shift), locationPayload, TYPES.MSG_LOCATION)
    c2c(me, P4, ago(6 * DAY + HOUR + shift), '好的，周六线下见')

    // P5: a revoked and an edited message.
    const revoked = c2c(P5, me, ago(30 * HOUR + shift), '这条发错了')
    world.peerRevokeQuietly(String(revoked.ID))
    c2c(P5, me, ago(29 * HOUR + shift), '明天下午三点开始', TYPES.MSG_TEXT, {
      isModified: true,
      cloudCustomData: JSON.stringify({ messageEdited: { edited: true, editTime: Math.floor(ago(28 * HOUR) / 1000) } }),
    })

    // P6 to P10: a few words each, on different days.
    c2c(P6, me, ago(7 * DAY + shift), '上次那局打得真好')
    c2c(me, P6, ago(3 * DAY + 6 * HOUR + shift), imagePayload(1), TYPES.MSG_IMAGE)
    c2c(P7, me, ago(4 * DAY + 5 * HOUR + shift), '江河在此，需要辅助随时叫我')
    c2c(P8, me, ago(50 * HOUR + shift), '今天的口袋农场攻略视频已上传 https://example.com/video/42')
    c2c(P9, me, ago(20 * HOUR + shift), '桃桃本周接单时间：每天 10:00-22:00')
    world.setConversationState(me, `C2C${P9}`, { unreadCount: 1 })
    c2c(me, P10, ago(9 * HOUR + shift), '雪见，明天还打吗？')
    c2c(P10, me, ago(8 * HOUR + shift), imagePayload(2), TYPES.MSG_IMAGE)
    world.setConversationState(me, `C2C${P10}`, { unreadCount: 1 })

    // The other demo account.
    if (me === DEMO1) {
      c2c(DEMO2, DEMO1, ago(26 * HOUR), '你好，我是演示用户二')
      c2c(DEMO1, DEMO2, ago(25 * HOUR), '你好！看看这个 https://example.com/team')
      c2c(DEMO2, DEMO1, ago(2 * HOUR), imagePayload(2), TYPES.MSG_IMAGE)
      c2c(DEMO1, DEMO2, ago(90 * MINUTE), '图不错 [e:smile]')
    }
    seedRichMessages(world, me, now, shift)
    void other
  }
  world.setConversationState(DEMO1, `C2C${DEMO2}`, { unreadCount: 0 })
  world.setConversationState(DEMO2, `C2C${DEMO1}`, { unreadCount: 1 })

  // Group history: the free group with tips and mentions of both demo accounts among the unread.
  tip(GROUP_FREE, ago(9 * DAY), { operationType: TYPES.GRP_TIP_MBR_JOIN, operatorID: DEMO2, userIDList: [DEMO2], memberList: [{ userID: DEMO2, nick: '演示用户二' }] })
  inGroup(DEMO1, GROUP_FREE, ago(3 * DAY), '欢迎各位，群规见公告')
  inGroup(P1, GROUP_FREE, ago(2 * DAY), imagePayload(0), TYPES.MSG_IMAGE)
  inGroup(P6, GROUP_FREE, ago(26 * HOUR), '昨天那把太精彩了')
  tip(GROUP_FREE, ago(25 * HOUR), { operationType: TYPES.GRP_TIP_GRP_PROFILE_UPDATED, operatorID: DEMO1, groupChangeInfoList: [{ type: 4, value: '每晚八点固定车，迟到自觉补位' }] })
  inGroup(P3, GROUP_FREE, ago(50 * MINUTE), '@所有人 今晚八点开黑，准时上线', TYPES.MSG_TEXT, [TYPES.MSG_AT_ALL])
  inGroup(P4, GROUP_FREE, ago(40 * MINUTE), '@演示用户一 今晚你来指挥', TYPES.MSG_TEXT, [DEMO1])
  inGroup(P5, GROUP_FREE, ago(30 * MINUTE), '@演示用户二 记得带上麦克风', TYPES.MSG_TEXT, [DEMO2])
  for (const me of DEMO_ACCOUNTS) world.setConversationState(me, `GROUP${GROUP_FREE}`, { unreadCount: 3 })

  // The approval group (demo 2 owns it; demo 1 is not in it).
  inGroup(DEMO2, GROUP_APPLY, ago(4 * DAY), '复盘视频整理在群文件里了')
  inGroup(P2, GROUP_APPLY, ago(3 * DAY), '收到，晚上一起看')

  // The large group: 130 messages, muted with 120 unread for both demo accounts, a mute tip.
  const talkers = [P1, P3, P4, P6, P7, P8, ...fillers.slice(0, 20)]
  for (let i = 0; i < 130; i += 1) inGroup(talkers[i % talkers.length], GROUP_BIG, ago(3 * DAY - i * 25 * MINUTE), `车队消息 ${i + 1}`)
  tip(GROUP_BIG, ago(20 * MINUTE), { operationType: TYPES.GRP_TIP_MBR_PROFILE_UPDATED, operatorID: P2, userIDList: [P5], memberList: [{ userID: P5, nick: '大熊', muteTime: 86400 }] })
  for (const me of DEMO_ACCOUNTS) world.setConversationState(me, `GROUP${GROUP_BIG}`, { unreadCount: 120, messageRemindType: TYPES.MSG_REMIND_ACPT_NOT_NOTE })

  // The notice group, muted for all members.
  inGroup(P9, GROUP_NOTICE, ago(5 * DAY), '春季赛报名开启，截止本周日')
  tip(GROUP_NOTICE, ago(5 * DAY - MINUTE), { operationType: TYPES.GRP_TIP_GRP_PROFILE_UPDATED, operatorID: P9, groupChangeInfoList: [{ type: 6, value: '', boolValue: true }] })
  inGroup(P1, GROUP_NOTICE, ago(10 * HOUR), '赛程表已更新，请查看群公告')
  for (const me of DEMO_ACCOUNTS) world.setConversationState(me, `GROUP${GROUP_NOTICE}`, { unreadCount: 1 })

  // The community and work groups, a week back, with words to search: "12345" in two conversations, and a
  // word that appears only inside an emoji token.
  inGroup(DEMO1, GROUP_COMMUNITY, ago(7 * DAY), '欢迎加入峡谷开黑社区，语音房间号 12345')
  inGroup(P3, GROUP_COMMUNITY, ago(7 * DAY - HOUR), '[e:峡谷之巅] 收到')
  inGroup(DEMO1, GROUP_WORK, ago(7 * DAY - 2 * HOUR), '本周排班表已更新')
  c2c(P1, DEMO1, ago(9 * DAY), '上次的车队房间号是 12345，记得来')
  // The order group of the seeded accepted order (1004): a progress card and a thank-you gift card.
  world.putGroup({ groupID: GROUP_ORDER, name: '订单群 · 语音陪玩', ownerID: DEMO2, type: TYPES.GRP_WORK, avatar: avatarOf(GROUP_ORDER, '单', '#7c5cff'), createTime: Math.floor(ago(2 * HOUR) / 1000) })
  world.putMember(GROUP_ORDER, DEMO1)
  for (const entry of COMMUNITY_DIRECTORY) {
    world.putGroup({ groupID: entry.groupID, name: entry.name, ownerID: P3, type: TYPES.GRP_COMMUNITY, joinOption: TYPES.JOIN_OPTIONS_FREE_ACCESS, introduction: entry.intro, avatar: avatarOf(entry.groupID, entry.letter, entry.color), createTime: Math.floor(ago(3 * DAY) / 1000) })
    for (const id of [P1, P4, P6]) world.putMember(entry.groupID, id)
  }
  const custom = (type: string, data: Record<string, unknown>, description: string) => ({ data: envelope(type, data), description, extension: type })
  inGroup(DEMO2, GROUP_ORDER, ago(100 * MINUTE), custom('bv_order_progress', { orderId: '1004', orderNo: 'SO1004', action: 'GROUP_CREATED', status: 'ACCEPTED', title: '大神已接单', content: '订单群已建立，开局前在群里约好时间', buyerIm: DEMO1, providerIm: DEMO2, at: ago(100 * MINUTE) }, '[订单进度] 大神已接单'), TYPES.MSG_CUSTOM)
  inGroup(DEMO1, GROUP_ORDER, ago(90 * MINUTE), custom('bv_gift', { giftNo: 'GSEED1', giftName: '玫瑰', quantity: 3, senderName: '演示用户一', receiverImUserId: DEMO2 }, '[礼物] 玫瑰'), TYPES.MSG_CUSTOM)
}
