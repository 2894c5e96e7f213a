// Benchmark: the attention rules over one batch of 500 received messages in 100 conversations (a mix of
// texts, group messages with senders, muted rows and red packets), median of 30 runs after 10 warm-up
// runs. Prints one BENCH line.
//   npx tsx ui/app/frame/attention/attentionBench.ts
import { performance } from 'node:perf_hooks'
import type { ChatMessage } from '@/im'
import { buildAttentionBatch, type AttentionRow } from './attentionBatch'

const RUNS = 30
const WARMUP = 10
const RED_PACKET = JSON.stringify({ type: 'bv_red_packet', data: { greeting: '恭喜发财' } })

const rows = new Map<string, AttentionRow>()
for (let c = 0; c < 100; c += 1) {
  const id = c % 4 === 0 ? `GROUPg${c}` : `C2Cu${c}`
  rows.set(id, { id, kind: c % 4 === 0 ? 'group' : 'c2c', title: `会话${c}`, avatar: `https://cdn.example/a/${c}.png`, unread: c + 1, muted: c % 10 === 3 })
}
const ids = [...rows.keys()]
const batch: ChatMessage[] = Array.from({ length: 500 }, (_, i) => {
  const id = ids[i % ids.length]
  const group = id.startsWith('GROUP')
  const packet = i % 37 === 0
  return {
    messageID: `m${i}`,
    conversationID: id,
    kind: group ? 'group' : 'c2c',
    isSelf: i % 29 === 0,
    from: `u${i % 100}`,
    groupID: group ? id.slice(5) : '',
    type: packet ? 'TIMCustomElem' : 'TIMTextElem',
    customData: packet ? RED_PACKET : '',
    previewText: `第 ${i} 条消息 [e:012]`,
    nick: `成员${i % 50}`,
    nameCard: '',
    avatar: '',
    isSilentDeleted: false,
    isTypingSignal: false,
  } as ChatMessage
})

const times: number[] = []
let items = 0
for (let run = 0; run < WARMUP + RUNS; run += 1) {
  const started = performance.now()
  const result = buildAttentionBatch({
    batch,
    rows,
    selfId: 'me',
    openShownId: 'C2Cu1',
    platformPaneShown: false,
    now: Date.now(),
    muteSuppressedUntil: 0,
    systemAttentionUsable: true,
    platformUnread: 0,
    isNoticeSender: (id) => id === 'business_notice',
  })
  const elapsed = performance.now() - started
  items = result.items.length
  if (run >= WARMUP) times.push(elapsed)
}
if (items === 0) throw new Error('the batch gave no items')
times.sort((a, b) => a - b)
console.log(`BENCH attention_batch_500_ms ${times[Math.floor(times.length / 2)].toFixed(2)} ms`)
