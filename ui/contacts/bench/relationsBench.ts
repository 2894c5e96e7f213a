// Benchmark: mapping 5,000 raw relations, putting them into the relation store, rebuilding the friend
// and care lists, and one overlay cache save of 2,000 pairs (median of 15 runs after 5 warm-up runs). Prints one BENCH line.
//   npx tsx ui/contacts/bench/relationsBench.ts
import { performance } from 'node:perf_hooks'
import { createFollowOverlayCache } from '../followOverlayCache'
import { mapRelations } from '../followRepository'
import { createNewFollowerStore } from '../newFollowerStore'
import { createRelationStore, defaultRelationDeps } from '../relationStore'

const RUNS = 15
const WARMUP = 5

function rawRelations(count: number): unknown[] {
  return Array.from({ length: count }, (_, i) => ({
    userId: `17900000000${String(10_000_000 + i)}`,
    imUserId: i % 7 ? `17900000000${String(10_000_000 + i)}` : '',
    username: `user_${i}`,
    nickname: `昵称${i}`,
    avatar: `https://cdn.example/avatars/${i}.png`,
    following: i % 2 ? true : '1',
    followedBy: i % 3 ? 1 : 'false',
    mutual: i % 6 === 1,
    blocked: false,
    remark: i % 5 ? '' : ` 备注${i} `,
    care: i % 11 === 0,
    official: i === 3,
  }))
}

function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b)
  return sorted[Math.floor(sorted.length / 2)]
}

const raw = rawRelations(5000)
const times: number[] = []
for (let run = 0; run < WARMUP + RUNS; run += 1) {
  const written: string[] = []
  let pending: (() => void) | null = null
  const cache = createFollowOverlayCache({ storage: () => ({ getItem: () => null, setItem: (_k, v) => void written.push(v) }) })
  const store = createRelationStore(
    defaultRelationDeps({
      cache,
      followers: createNewFollowerStore(),
      isLoggedIn: () => true,
      repository: { listAll: async () => relations, overlay: async () => [] },
    }),
  )
  cache.bindAccount('bench')
  let relations = mapRelations([])
  const realSetTimeout = globalThis.setTimeout
  // The cache saves on a 300 ms timer; the benchmark runs that save at once so it is measured.
  globalThis.setTimeout = ((fn: () => void) => {
    pending = fn
    return 0 as unknown as ReturnType<typeof setTimeout>
  }) as typeof setTimeout
  const started = performance.now()
  relations = mapRelations(raw)
  store.putRelations(relations)
  await store.refreshMutualFriends()
  ;(pending as (() => void) | null)?.()
  const elapsed = performance.now() - started
  globalThis.setTimeout = realSetTimeout
  if (written.length !== 1 || (JSON.parse(written[0]) as unknown[]).length !== 2000) throw new Error('the cache save did not keep 2,000 pairs')
  if (run >= WARMUP) times.push(elapsed)
}
console.log(`BENCH contacts_relations_5k_ms ${median(times).toFixed(2)} ms`)
