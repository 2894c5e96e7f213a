// The community's views that load when first shown. They sit apart from the area's face, so that taking
// one of these loaders through the face does not bring the rest of the face with it.
export const loadCommunityPane = () => import('./CommunityPane.vue')
export const loadFavoritesView = () => import('./favorites/FavoritesView.vue')
export const loadAnnouncementPopupHost = () => import('./announcements/AnnouncementPopupHost.vue')
export const loadCommunityNoticePane = () => import('./notices/CommunityNoticePane.vue')
export const loadCommunityGroupPane = () => import('./groups/CommunityGroupPane.vue')
export const loadBadgeCenterView = () => import('./badges/BadgeCenterView.vue')
export const loadMyReportsList = () => import('./reports/MyReportsList.vue')
