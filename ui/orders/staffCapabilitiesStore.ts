// Which staff roles the signed-in account holds. The home view shows the order-service and HR workbench
// tabs from it; the answer of the server is cached per account so the tabs appear at once on the next
// start, and is refreshed at most once a minute unless a caller forces it.
import { computed, reactive } from 'vue'
import { ApiPath } from '@/core/apiPath'
import { asObject, decodeData, toApiError } from '@/core/envelope'
import { http } from '@/core/http'
import { storage } from '@/core/storage'

export type StaffRole = 'HR_SERVICE' | 'ORDER_SERVICE'

export interface StaffCapabilities {
  staff: boolean
  roles: string[]
  capabilities: string[]
}

export const CAPABILITY_CACHE_PREFIX = 'staff_capabilities_v1::'
export const CAPABILITY_FRESH_MS = 60_000

export function emptyStaffCapabilities(): StaffCapabilities {
  return { staff: false, roles: [], capabilities: [] }
}

function upperList(value: unknown): string[] {
  if (!Array.isArray(value)) return []
  return value.map((entry) => String(entry ?? '').trim().toUpperCase()).filter(Boolean)
}

/** The server's answer: `staff` as a flag, both lists upper-cased; anything else is the empty value. */
export function readStaffCapabilities(raw: unknown): StaffCapabilities {
  const o = asObject(raw)
  if (!o) return emptyStaffCapabilities()
  const staff = o.staff === true || o.staff === 1 || (typeof o.staff === 'string' && ['true', '1'].includes(o.staff.trim().toLowerCase()))
  return { staff, roles: upperList(o.roles), capabilities: upperList(o.capabilities) }
}

/** The cached form: `staff` only for the JSON value true, lists kept when they are lists. */
export function readCachedCapabilities(text: string | null): StaffCapabilities | null {
  if (!text) return null
  try {
    const o = asObject(JSON.parse(text))
    if (!o) return null
    const list = (value: unknown) => (Array.isArray(value) ? value.map((entry) => String(entry)) : [])
    return { staff: o.staff === true, roles: list(o.roles), capabilities: list(o.capabilities) }
  } catch {
    return null
  }
}

const state = reactive<{ value: StaffCapabilities }>({ value: emptyStaffCapabilities() })
let boundAccount = ''
let fetchedAt = 0
let inFlight: Promise<StaffCapabilities> | null = null

function cacheKey(account: string): string {
  return CAPABILITY_CACHE_PREFIX + account
}

function apply(value: StaffCapabilities, account: string): void {
  state.value = value
  storage.set(cacheKey(account), JSON.stringify(value))
}

async function fetchCapabilities(): Promise<StaffCapabilities> {
  try {
    const response = await http.get(ApiPath.staffCapabilities)
    return readStaffCapabilities(decodeData(response.data, '获取员工身份失败'))
  } catch (error) {
    throw toApiError(error, '获取员工身份失败')
  }
}

export const staffCapabilitiesStore = {
  get state(): StaffCapabilities {
    return state.value
  },
  isHr: computed(() => state.value.roles.includes('HR_SERVICE')),
  isOrderService: computed(() => state.value.roles.includes('ORDER_SERVICE')),

  bindAccount(accountId: string): void {
    const account = (accountId ?? '').trim()
    if (account === boundAccount) return
    boundAccount = account
    fetchedAt = 0
    inFlight = null
    state.value = (account && readCachedCapabilities(storage.get(cacheKey(account)))) || emptyStaffCapabilities()
  },

  reset(): void {
    boundAccount = ''
    fetchedAt = 0
    inFlight = null
    state.value = emptyStaffCapabilities()
  },

  refresh(force = false): Promise<StaffCapabilities> {
    const account = boundAccount
    if (!account) return Promise.resolve(state.value)
    if (!force && fetchedAt > 0 && Date.now() - fetchedAt < CAPABILITY_FRESH_MS) return Promise.resolve(state.value)
    if (inFlight) return inFlight
    const running = fetchCapabilities()
      .then((value) => {
        if (boundAccount !== account) return state.value
        fetchedAt = Date.now()
        apply(value, account)
        return value
      })
      .finally(() => {
        if (inFlight === running) inFlight = null
      })
    inFlight = running
    return running
  },

  revokeRole(role: string): void {
    const upper = role.trim().toUpperCase()
    if (!state.value.roles.includes(upper)) return
    const next = { ...state.value, roles: state.value.roles.filter((entry) => entry !== upper) }
    if (boundAccount) apply(next, boundAccount)
    else state.value = next
  },
}
