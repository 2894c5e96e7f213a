// Rich messages of the demo: order progress, a split invitation, a gift, a red packet, a transfer, a
// merged forward holding a red packet and a nested merged forward, videos (H.264, and H.265 with a
// placeholder snapshot of 8 x 8 pixels), and files to download (a large one and one that is gone).
// They sit in the conversation of both demo accounts with "江河", before its last line.
import { TYPES } from './constants'
import type { ChatWorld } from './world'

export const RICH_PEER = '1790000000000001011'
const MINUTE = 60_000
// Older than the conversation's last line of the main seed, so the conversation list keeps its order.
const BEFORE = 5 * 24 * 60 * MINUTE

function envelope(type: string, data: Record<string, unknown>): string {
  return JSON.stringify({ type, ver: 1, data })
}

// A video's cover, under the names the client reads (snapshot) and the SDK's thumbnail names alike.
const snapshot = (url: string, width: number, height: number) => ({ snapshotUrl: url, snapshotWidth: width, snapshotHeight: height, thumbUrl: url, thumbWidth: width, thumbHeight: height })

const custom = (type: string, data: Record<string, unknown>, description: string) => ({ data: envelope(type, data), description, extension: type })

export function seedRichMessages(world: ChatWorld, me: string, now: number, shift: number): void {
  // The files under /standin-files/media/ come from the stand-in's own address, like the world's files.
  const base = new URL(world.storeFile(new Uint8Array([0]), 'probe.bin', 'application/octet-stream')).origin
  const media = (path: string) => `${base}/standin-files/media/${path}`
  const at = (minutes: number) => now - BEFORE - minutes * MINUTE - shift
  const peer = RICH_PEER
  const c2c = (from: string, to: string, minutes: number, type: string, payload: Record<string, unknown>) => world.addHistory({ from, to, timeMs: at(minutes), type, payload })
  const fromPeer = (minutes: number, type: string, payload: Record<string, unknown>) => c2c(peer, me, minutes, type, payload)

  fromPeer(
    180,
    TYPES.MSG_CUSTOM,
    custom('bv_order_progress', { orderId: 'demo-order-1', orderNo: 'SO202612160001', action: 'ORDER_ACCEPTED', status: 'IN_SERVICE', title: '订单已开始服务', content: '江河已接单，正在服务中', at: at(180) }, '[订单进度]'),
  )
  fromPeer(
    170,
    TYPES.MSG_CUSTOM,
    custom('bv_order_split', { orderId: 'demo-order-1', orderNo: 'SO202612160001', slotNo: 2, percent: '30', gameName: '王者荣耀', title: '五排上分', ownerName: '江河', estimate: '36.00', invitee: me, invitedAt: at(170) }, '[分份邀请]'),
  )
  fromPeer(160, TYPES.MSG_CUSTOM, custom('bv_gift', { giftNo: 'G01', giftName: '小蛋糕', quantity: 1, senderName: '江河', pngUrl: '' }, '[礼物]'))
  fromPeer(150, TYPES.MSG_CUSTOM, { data: JSON.stringify({ type: 'bv_red_packet', data: { greeting: '周末快乐', status: 'pending', sealType: 'text', sealText: '乐' } }), description: '[红包]' })
  fromPeer(140, TYPES.MSG_CUSTOM, { data: JSON.stringify({ type: 'bv_transfer', data: { amountCents: 5200, remark: '上周的车费', status: 'pending' } }), description: '[转账]' })

  const line = (from: string, nick: string, minutes: number, type: string, payload: Record<string, unknown>) => ({ ID: `relay-${from}-${minutes}`, from, nick, avatar: '', type, payload, time: Math.floor(at(minutes) / 1000) })
  const nested = {
    title: '开黑群的聊天记录',
    abstractList: ['糖不甩: 今晚谁指挥', '大熊: 我来'],
    messageList: [line('1790000000000001007', '糖不甩', 400, TYPES.MSG_TEXT, { text: '今晚谁指挥' }), line('1790000000000001008', '大熊', 399, TYPES.MSG_TEXT, { text: '我来' })],
  }
  fromPeer(130, TYPES.MSG_MERGER, {
    title: '江河和小鹿乱撞的聊天记录',
    abstractList: ['江河: 明天几点集合', '小鹿乱撞: [红包]', '江河: [聊天记录]', '小鹿乱撞: 收到'],
    compatibleText: '[聊天记录]',
    messageList: [
      line(peer, '江河', 500, TYPES.MSG_TEXT, { text: '明天几点集合' }),
      line('1790000000000001002', '小鹿乱撞', 499, TYPES.MSG_CUSTOM, { data: JSON.stringify({ type: 'bv_red_packet', data: { greeting: '辛苦了', status: 'pending' } }), description: '[红包]' }),
      line(peer, '江河', 498, TYPES.MSG_MERGER, nested),
      line('1790000000000001002', '小鹿乱撞', 497, TYPES.MSG_TEXT, { text: '收到' }),
    ],
  })

  fromPeer(120, TYPES.MSG_VIDEO, { videoUrl: media('h264.mp4'), videoSecond: 2, videoFormat: 'mp4', videoSize: 73715, ...snapshot(media('picture.jpg'), 640, 360) })
  fromPeer(110, TYPES.MSG_VIDEO, { videoUrl: media('h265.mp4'), videoSecond: 2, videoFormat: 'mp4', videoSize: 41436, ...snapshot(media('snapshot-8x8.jpg'), 8, 8) })
  fromPeer(100, TYPES.MSG_FILE, { uuid: 'rich-file-big', fileName: '赛季录像合集.zip', fileSize: 20 * 1024 * 1024, fileUrl: media(`sized/${20 * 1024 * 1024}/赛季录像合集.zip`), downloadFlag: 2 })
  fromPeer(90, TYPES.MSG_FILE, { uuid: 'rich-file-gone', fileName: '已过期的文件.pdf', fileSize: 2048, fileUrl: media('gone/已过期的文件.pdf'), downloadFlag: 2 })
  c2c(me, peer, 80, TYPES.MSG_TEXT, { text: '收到，谢谢' })
}
