// "找客服": one run at a time for the whole page. It continues an open consultation with an online
// order-service member when there is one, and otherwise asks the sheet to find a member.
import { dispatchOpenDetailSheet } from '@/core/events'
import { toast } from '@/core/toast'
import { youthModeGuard } from '@/core/youth/youthModeGuard'
import { isOpenQuote, isUnacceptedConsultation, orderQuoteRepository, type OrderQuote } from '@/orders/orderQuoteRepository'
import { staffCapabilitiesStore } from '@/orders/staffCapabilitiesStore'
import { openC2cChat } from './openC2cChat'

export const STAFF_ORDER_WARNING = '平台客服账号不能下单，请使用个人账号'

/** Refreshes the staff roles; a failure counts as not staff. Answers whether the account is staff. */
export async function isStaffAccount(): Promise<boolean> {
  try {
    return (await staffCapabilitiesStore.refresh()).staff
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
  let quotes: OrderQuote[] = []
  try {
    quotes = (await orderQuoteRepository.mine()).filter((quote) => quote.orderSource === 'HOME_CUSTOM' && isOpenQuote(quote))
  } catch {
    quotes = []
  }
  const taken = quotes.find((quote) => !quote.csOffline) ?? null
  if (quotes.length > 0 && !taken) toast.warning('原客服已离线，选好游戏后为你换一位在线客服')
  if (!taken) {
    dispatchOpenDetailSheet({ kind: 'customerService' })
    return
  }
  if (taken.issuerImUserId) {
    if (isUnacceptedConsultation(taken)) toast.success('已为你接通订单客服，客服接待后会在这里回复你')
    openC2cChat(taken.issuerImUserId)
    return
  }
  dispatchOpenDetailSheet({ kind: 'quote', quoteId: taken.id })
}

export function findCustomerService(): Promise<void> {
  if (running) return running
  running = run().finally(() => {
    running = null
  })
  return running
}
