// What the lower areas show or ask of the higher ones, registered together when the app loads the home
// view: every area's detail sheets and the chats' system-entry panes, and the orders' answers to the
// marketplace's "找客服".
import { registerCustomerServiceSource } from '@/market'
import { customerServiceSource } from '@/orders'
import { registerDetailSheets } from './detailSheets'

export function registerAreaExtensions(): () => void {
  const releases = [registerDetailSheets(), registerCustomerServiceSource(customerServiceSource)]
  return () => releases.forEach((release) => release())
}
