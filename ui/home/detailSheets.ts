// Every area's detail-sheet views, registered together when the home view mounts, so that a sheet opens
// from anywhere (a notice, a card in a chat, a search hit) whichever tabs were visited before.
import { registerCommunitySheets } from '@/community/communitySheets'
import { registerAnnouncementSheets } from '@/community/announcements/announcementSheets'
import { registerReportSheets } from '@/community/reports/reportSheets'
import { registerMarketSheets } from '@/market/marketSheets'
import { registerCreationSheets } from '@/orders/creationSheets'
import { registerOrderSheets } from '@/orders/orderSheets'

export function registerDetailSheets(): () => void {
  const releases = [
    registerMarketSheets(),
    registerCommunitySheets(),
    registerAnnouncementSheets(),
    registerReportSheets(),
    registerCreationSheets(),
    registerOrderSheets(),
  ]
  return () => releases.forEach((release) => release())
}
