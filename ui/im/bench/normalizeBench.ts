// Benchmark: normalising 10,000 raw chat messages of mixed shapes (live events, history pages,
// stored last messages, server-format records, custom elements). Prints one BENCH line.
//   npx tsx ui/im/bench/normalizeBench.ts
import { performance } from 'node:perf_hooks'
import { buildBrenvoStickerData, buildBrenvoUserCardData, buildTypingStatusData } from '../customMessage'
import { EVENT_LIST_OPTIONS, normalizeChatMessages } from '../messageRecord'

function rawMessages(count: number): unknown[] {
  const out: unknown[] = []
  for (let i = 0; i < count; i++) {
    const base = { conversationID: i % 3 ? `C2Cuser${i % 50}` : `GROUPg${i % 7}`, from: `user${i % 50}`, to: 'me', time: 1700000000 + i }
    switch (i % 8) {
      case 0:
        out.push({ ...base, ID: `m${i}`, type: 'TIMTextElem', payload: { text: `第 ${i} 条消息 https://example.com/${i} 结束` } })
        break
      case 1:
        out.push({ ...base, ID: `m${i}`, type: 'TIMImageElem', payload: { imageInfoArray: [{ type: 1, url: 'https://i/1', width: 800, height: 600 }, { type: 3, url: 'https://i/3' }] } })
        break
      case 2:
        out.push({ ...base, ID: `m${i}`, type: 'TIMCustomElem', payload: { data: buildBrenvoStickerData({ source: 'store', packId: '12345678901234567890', assetId: String(i) }) } })
        break
      case 3:
        out.push({ ...base, ID: `m${i}`, type: 'TIMCustomElem', payload: { data: buildBrenvoUserCardData({ userId: `u${i}`, nickname: '名片', bio: 'hangup' }) } })
        break
      case 4:
        out.push({ ...base, type: 'TIMCustomElem', payload: { data: buildTypingStatusData({ isTyping: true }) } })
        break
      case 5:
        out.push({ msgID: `s${i}`, groupID: `g${i % 7}`, fromAccount: `user${i % 50}`, elements: [{ type: 'TIMTextElem', content: { text: '存储的最后一条' } }], time: 1 })
        break
      case 6:
        out.push({ id: `x${i}`, from: `user${i % 50}`, to: 'me', messageBody: [{ type: 'TIMFileElem', payload: { fileName: 'a.pdf', fileSize: 1024 } }] })
        break
      default:
        out.push({ ...base, ID: `m${i}`, type: 'TIMGroupTipElem', payload: { operationType: 4, memberList: [{ userID: 'a', nick: '甲' }] }, conversationID: `GROUPg${i % 7}` })
    }
  }
  return out
}

const messages = rawMessages(10_000)
const ctx = { loginUserId: 'me' }
// Warm up the JIT the way a long-running page would be.
for (let i = 0; i < 3; i++) normalizeChatMessages(messages, ctx, EVENT_LIST_OPTIONS)
const runs: number[] = []
for (let i = 0; i < 15; i++) {
  const start = performance.now()
  const list = normalizeChatMessages(messages, ctx, EVENT_LIST_OPTIONS)
  runs.push(performance.now() - start)
  if (list.length < 9_000) throw new Error(`only ${list.length} records`)
}
// The fastest run: other work on a shared machine only ever adds time.
console.log(`BENCH im_normalize_10k_ms ${Math.min(...runs).toFixed(1)} ms`)
