// Every area's detail-sheet views, registered together when the app loads the home view that shows
// them, so that a sheet opens from anywhere (a notice, a card in a chat, a search hit) whichever tabs
// were visited before; and the community's panes behind the chats' system entries.
import { registerSystemEntryPanes } from '@/chat'
import { communityRepository, loadCommunityGroupPane, loadCommunityNoticePane, registerAnnouncementSheets, registerCommunitySheets, registerReportSheets } from '@/community'
import { registerMarketSheets } from '@/market'
import { registerCreationSheets, registerOrderSheets } from '@/orders'

export function registerDetailSheets(): () => void {
  const releases = [
    registerMarketSheets((publicUserId, pageNum, pageSize) => communityRepository.searchByPublicUserId(publicUserId, pageNum, pageSize)),
    registerCommunitySheets(),
    registerAnnouncementSheets(),
    registerReportSheets(),
    registerCreationSheets(),
    registerOrderSheets(),
    registerSystemEntryPanes({ community: loadCommunityNoticePane, groups: loadCommunityGroupPane }),
  ]
  return () => releases.forEach((release) => release())
}
