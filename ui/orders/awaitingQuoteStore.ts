// The buyers whose consultation waits for reception by the order service. Only accounts holding the
// order-service role ask; one load runs at a time, and a request during a load runs once more after it.

import { reactive } from 'vue'
import { ApiPath } from '@/core/apiPath'
import { asObject, decodeData, objects, text } from '@/core/envelope'
import { http } from '@/core/http'
import { staffCapabilitiesStore } from './staffCapabilitiesStore'

const state = reactive({ buyers: new Set<string>() })
let running: Promise<void> | null = null
let again = false
let soonTimer: ReturnType<typeof setTimeout> | null = null

function buyersFrom(data: unknown): Set<string> {
  const o = asObject(data)
  const rows = Array.isArray(data) ? data : (o?.rows ?? o?.list ?? [])
  const ids = objects(rows, (row) => text(row.buyerImUserId) || text(row.buyerIm) || text(row.imUserId))
  return new Set(ids.filter(Boolean))
}

async function loadOnce(): Promise<void> {
  if (!staffCapabilitiesStore.isOrderService.value) {
    state.buyers = new Set()
    return
  }
  try {
    const response = await http.get(ApiPath.orderQuoteAwaitingAccept)
    state.buyers = buyersFrom(decodeData(response.data, '获取待接待咨询失败'))
  } catch {
    // The marks stay as they were; the next refresh tries again.
  }
}

function refresh(): Promise<void> {
  if (running) {
    again = true
    return running
  }
  running = (async () => {
    do {
      again = false
      await loadOnce()
    } while (again)
  })().finally(() => {
    running = null
  })
  return running
}

export const awaitingQuoteStore = {
  awaiting(buyerImUserId: string): boolean {
    const id = String(buyerImUserId ?? '').trim()
    return Boolean(id) && state.buyers.has(id)
  },
  refresh,
  refreshSoon(): void {
    if (soonTimer) clearTimeout(soonTimer)
    soonTimer = setTimeout(() => {
      soonTimer = null
      void refresh()
    }, 800)
  },
  remove(buyerImUserId: string): void {
    const next = new Set(state.buyers)
    next.delete(String(buyerImUserId ?? '').trim())
    state.buyers = next
  },
  reset(): void {
    if (soonTimer) clearTimeout(soonTimer)
    soonTimer = null
    state.buyers = new Set()
  },
}
