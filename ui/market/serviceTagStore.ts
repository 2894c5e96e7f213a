// Which service types ("陪" companionship, "练" coaching) each chat user offers as a provider. Chat rows
// mount their chips all at once, so the look-ups of 30 ms are collected and sent in batches of at most
// 200 ids, strictly one request after another.
import { shallowRef } from 'vue'
import { ApiPath } from '@/core/apiPath'
import { asObject, envelopeCode, isSuccessCode } from '@/core/envelope'
import { http } from '@/core/http'

export const SERVICE_TAG_BATCH = 200
export const SERVICE_TAG_WINDOW_MS = 30

const tags = shallowRef<ReadonlyMap<string, string[]>>(new Map())
const pending = new Set<string>()
const inFlight = new Set<string>()
let flushTimer: ReturnType<typeof setTimeout> | null = null
let chain: Promise<void> | null = null
let generation = 0

async function request(batch: string[], mine: number): Promise<void> {
  try {
    const response = await http.get(ApiPath.providerServiceTags, { params: { imUserIds: batch.join(',') } })
    if (mine !== generation) return
    const body = asObject(response.data)
    if (!body || !isSuccessCode(envelopeCode(body))) return
    const data = asObject(body.data) ?? {}
    const next = new Map(tags.value)
    for (const [key, value] of Object.entries(data)) next.set(key.trim(), Array.isArray(value) ? value.map((item) => String(item ?? '')) : [])
    for (const id of batch) if (!next.has(id)) next.set(id, [])
    tags.value = next
  } catch {
    // Silent: the chips stay hidden and the next ensureLoaded asks again.
  } finally {
    if (mine === generation) for (const id of batch) inFlight.delete(id)
  }
}

function flush(): void {
  flushTimer = null
  const ids = [...pending].filter((id) => !tags.value.has(id) && !inFlight.has(id))
  pending.clear()
  const mine = generation
  for (let start = 0; start < ids.length; start += SERVICE_TAG_BATCH) {
    const batch = ids.slice(start, start + SERVICE_TAG_BATCH)
    for (const id of batch) inFlight.add(id)
    const previous = chain ?? Promise.resolve()
    chain = previous.then(() => request(batch, mine))
  }
}

export const serviceTagStore = {
  /** The reactive map, for views that re-render when a batch arrives. */
  tags,

  serviceTypesFor(imUserId: string): string[] | null {
    const id = (imUserId ?? '').trim()
    if (!id) return null
    return tags.value.get(id) ?? null
  },

  ensureLoaded(imUserIds: Iterable<string>): void {
    for (const raw of imUserIds) {
      const id = (raw ?? '').trim()
      if (!id || tags.value.has(id) || inFlight.has(id)) continue
      pending.add(id)
    }
    if (pending.size > 0 && !flushTimer) flushTimer = setTimeout(flush, SERVICE_TAG_WINDOW_MS)
  },

  clear(): void {
    generation += 1
    tags.value = new Map()
    pending.clear()
    inFlight.clear()
    if (flushTimer) clearTimeout(flushTimer)
    flushTimer = null
    chain = null
  },
}

export const SERVICE_TAG_LABELS: Readonly<Record<string, string>> = Object.freeze({ COMPANION: '陪', COACHING: '练' })
