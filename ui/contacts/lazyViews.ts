// The contacts' views that load when first shown. They sit apart from the area's face, so that taking
// one of these loaders through the face does not bring the rest of the face with it.
export const loadContactsView = () => import('./views/ContactsView.vue')
export const loadFriendProfilePane = () => import('./components/FriendProfilePane.vue')
export const loadGlobalSearchModal = () => import('./search/components/GlobalSearchModal.vue')
export const loadMiniProgramPane = () => import('./miniPrograms/MiniProgramPane.vue')
