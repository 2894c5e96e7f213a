// What the lower areas show or ask of the higher ones, registered together when the app loads the home
// view: every area's detail sheets and the chats' system-entry panes, the orders' answers to the
// marketplace's "找客服", the Me page's feedback form and report list, and what the settings show.
import { loadMyReportsList } from '@/community'
import { registerCustomerServiceSource } from '@/market'
import { registerMeSectionViews } from '@/me'
import { customerServiceSource } from '@/orders'
import { loadFeedbackPanel } from '@/settings'
import { registerDetailSheets } from './detailSheets'
import { registerSettingsExtensions } from './settingsExtensions'

export function registerAreaExtensions(): () => void {
  const releases = [
    registerDetailSheets(),
    registerCustomerServiceSource(customerServiceSource),
    registerMeSectionViews({ feedback: loadFeedbackPanel, reports: loadMyReportsList }),
    registerSettingsExtensions(),
  ]
  return () => releases.forEach((release) => release())
}
