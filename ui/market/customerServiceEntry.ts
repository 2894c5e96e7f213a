// "找客服": one run at a time for the whole page. It continues an open consultation with an online
// order-service member when there is one, and otherwise asks the sheet to find a member. Whether the
// account is staff and which consultations are open are the orders' to know: the app registers their
// source at start-up; without one the account counts as not staff, with no open consultation.
import { dispatchOpenDetailSheet } from '@/core/events'
import { toast } from '@/core/toast'
import { youthModeGuard } from '@/core/youth/youthModeGuard'
import { openC2cChat } from './openC2cChat'

export const STAFF_ORDER_WARNING = '平台客服账号不能下单，请使用个人账号'

/** An open consultation the account started from the home's custom order. */
interface CustomerServiceConsultation {
  quoteId: string
  /** The chat id of the member who took it; empty while none did. */
  issuerImUserId: string
  csOffline: boolean
  /** Sent to a member who has not taken it up yet. */
  unaccepted: boolean
}

export interface CustomerServiceSource {
  /** Refreshes the staff roles and answers whether the account is staff. */
  isStaff(): Promise<boolean>
  openConsultations(): Promise<CustomerServiceConsultation[]>
}

const NO_SOURCE: CustomerServiceSource = { isStaff: async () => false, openConsultations: async () => [] }
let source = NO_SOURCE

/** Registers where the staff check and the open consultations come from; answers the release. */
export function registerCustomerServiceSource(next: CustomerServiceSource): () => void {
  source = next
  return () => {
    if (source === next) source = NO_SOURCE
  }
}

/** Whether the account is staff, its roles asked afresh; a failure counts as not staff. */
export async function isStaffAccount(): Promise<boolean> {
  try {
    return await source.isStaff()
  } catch {
    return false
  }
}

let running: Promise<void> | null = null

async function run(): Promise<void> {
  if (youthModeGuard.blocks('下单')) return
  if (await isStaffAccount()) {
    toast.warning(STAFF_ORDER_WARNING)
    return
  }
  let consultations: CustomerServiceConsultation[] = []
  try {
    consultations = await source.openConsultations()
  } catch {
    consultations = []
  }
  const taken = consultations.find((consultation) => !consultation.csOffline) ?? null
  if (consultations.length > 0 && !taken) toast.warning('原客服已离线，选好游戏后为你换一位在线客服')
  if (!taken) {
    dispatchOpenDetailSheet({ kind: 'customerService' })
    return
  }
  if (taken.issuerImUserId) {
    if (taken.unaccepted) toast.success('已为你接通订单客服，客服接待后会在这里回复你')
    openC2cChat(taken.issuerImUserId)
    return
  }
  dispatchOpenDetailSheet({ kind: 'quote', quoteId: taken.quoteId })
}

export function findCustomerService(): Promise<void> {
  if (running) return running
  running = run().finally(() => {
    running = null
  })
  return running
}
