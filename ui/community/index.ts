// The community area's public face for the layers above it.
export { registerAnnouncementSheets } from './announcements/announcementSheets'
export { registerCommunitySheets } from './communitySheets'
export { registerReportSheets } from './reports/reportSheets'
// The community's views the home loads when it first shows them, the unread state the home resets and the
// favourites it forwards.
export { loadAnnouncementPopupHost, loadCommunityPane, loadFavoritesView } from './lazyViews'
export { communityRepository, resetCommunityUnreadState } from './communityRepository'
export { forwardRecordOf } from './favorites/favoriteModel'
export type { MessageFavorite } from './favorites/favoriteModel'
// The community's notices and group directory, shown behind the chats' system entries.
export { loadCommunityGroupPane, loadCommunityNoticePane } from './lazyViews'
// The badge centre, which the provider desk shows as one of its sections, and the badge calls, whose wall
// the desk's overview shows.
export { loadBadgeCenterView } from './lazyViews'
export { badgeRepository } from './badges/badgeRepository'
// The list of the account's reports, which the Me page's reports section shows.
export { loadMyReportsList } from './lazyViews'
