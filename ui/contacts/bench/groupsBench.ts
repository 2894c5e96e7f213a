// Benchmarks of the group and search rules (median of 15 runs after 5 warm-up runs), printed as
// "BENCH <name> <value> <unit>":
//   group_members_merge_sort_3000_ms  30 pages of 100 members merged by id and sorted with the collator
//   search_message_hits_2000_ms       filtering, merging, sorting and threading 2,000 message hits
//   npx tsx ui/contacts/bench/groupsBench.ts
import { performance } from 'node:perf_hooks'
import type { ChatMessage } from '@/im'
import { mergeMembers, sortMembers, type MemberLike } from '../groups/groupRules'
import { mergeHits, messageMatches, threadsOf, type MessageSearchHit } from '../search/searchRules'

const RUNS = 15
const WARMUP = 5

function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b)
  return sorted[Math.floor(sorted.length / 2)]
}

function measure(run: () => void): number {
  const times: number[] = []
  for (let i = 0; i < WARMUP + RUNS; i += 1) {
    const start = performance.now()
    run()
    if (i >= WARMUP) times.push(performance.now() - start)
  }
  return median(times)
}

const SURNAMES = '赵钱孙李周吴郑王冯陈褚卫蒋沈韩杨'
const pages: MemberLike[][] = Array.from({ length: 30 }, (_, page) =>
  Array.from({ length: 100 }, (_, i) => {
    const n = page * 100 + i
    return {
      userID: `1790000000000${String(100_000 + n)}`,
      nick: `${SURNAMES[n % SURNAMES.length]}玩家${n % 977}`,
      nameCard: n % 9 === 0 ? `车队${n}` : '',
      avatar: '',
      role: n === 0 ? 'Owner' : n % 150 === 0 ? 'Admin' : 'Member',
      muteTime: 0,
    }
  }),
)
const remarks = new Map(Array.from({ length: 200 }, (_, i) => [`1790000000000${String(100_000 + i * 13)}`, `备注${i}`]))

const membersMs = measure(() => {
  let list: MemberLike[] = []
  for (const page of pages) list = mergeMembers(list, page)
  sortMembers(list, remarks)
})
console.log(`BENCH group_members_merge_sort_3000_ms ${membersMs.toFixed(2)} ms`)

const KEYWORD = '开黑'
const groups = Array.from({ length: 100 }, (_, c) => ({
  conversationID: c % 3 ? `C2C17900000000000${String(10 + c)}` : `GROUPgroup_${c}`,
  messageCount: 20 + (c % 5),
  messageList: Array.from({ length: 20 }, (_, m) => {
    const n = c * 20 + m
    return {
      messageID: `msg-${n}`,
      timestampMs: 1_700_000_000_000 + ((n * 7919) % 2000) * 60_000,
      text: n % 4 === 0 ? `[e:smile] 今晚${KEYWORD}吗 ${n}` : n % 4 === 1 ? `[e:${KEYWORD}] 好` : `一起${KEYWORD}上分，房间 ${n}`,
      fileName: '',
      translatedText: '',
      previewText: '',
    } as unknown as ChatMessage
  }),
}))

const hitsMs = measure(() => {
  const found: MessageSearchHit[] = []
  for (const group of groups) for (const message of group.messageList) if (messageMatches(message, KEYWORD)) found.push({ conversationID: group.conversationID, messageCount: group.messageCount, message })
  const half = Math.floor(found.length / 2)
  const first = mergeHits([], found.slice(0, half))
  const merged = mergeHits(first.hits, found.slice(half - 50))
  threadsOf(merged.hits)
})
console.log(`BENCH search_message_hits_2000_ms ${hitsMs.toFixed(2)} ms`)
