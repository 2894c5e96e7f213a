// The community area's public face for the layers above it.
export { registerAnnouncementSheets } from './announcements/announcementSheets'
export { registerCommunitySheets } from './communitySheets'
export { registerReportSheets } from './reports/reportSheets'
