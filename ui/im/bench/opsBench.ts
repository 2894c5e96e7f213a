// Benchmark: one conversation page of 1,000 conversations through the IM service's list operation,
// read from the in-memory chat world and normalised. Prints one BENCH line (median of 15 runs).
//   npx tsx ui/im/bench/opsBench.ts
import { performance } from 'node:perf_hooks'
import { ChatWorld, createMemoryChatModule } from '../../../standin/chat'
import { ConversationOps } from '../ops/conversations'
import type { ImHost } from '../ops/host'
import type { ChatSdkInstance } from '../sdk'

const USER = 'bench-user'

async function main(): Promise<void> {
  const world = new ChatWorld()
  world.registerUser({ userID: USER, nick: '基准' })
  world.bulkConversations(USER, 1000)
  const module = createMemoryChatModule(world)
  const tim = module.create({ SDKAppID: 1 }) as unknown as ChatSdkInstance
  await (tim.login as (o: unknown) => Promise<unknown>)({ userID: USER, userSig: 'sig' })
  const host: ImHost = {
    tim: () => tim,
    isInitialized: () => true,
    isLoggedIn: () => true,
    loginUserId: () => USER,
    ensureInitialized: async () => true,
    sdkType: (_name, fallback) => fallback,
    normalizeContext: () => ({ loginUserId: USER }),
    notifyGroupApplications: () => {},
  }
  const ops = new ConversationOps(host)
  for (let i = 0; i < 3; i++) await ops.getConversationList({ count: 1000 })
  const runs: number[] = []
  for (let i = 0; i < 15; i++) {
    const start = performance.now()
    const page = await ops.getConversationList({ count: 1000 })
    runs.push(performance.now() - start)
    if (page.list.length !== 1000) throw new Error(`only ${page.list.length} conversations`)
  }
  runs.sort((a, b) => a - b)
  console.log(`BENCH im_conversation_list_1000_ms ${runs[Math.floor(runs.length / 2)]!.toFixed(2)} ms`)
}

main().then(
  () => process.exit(0),
  (error: unknown) => {
    console.error(error)
    process.exit(1)
  },
)
