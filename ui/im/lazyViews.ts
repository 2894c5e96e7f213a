// The chat session's views that load when first shown. They sit apart from the face, so that taking
// one of these loaders through the face does not bring the rest of the face with it.
export const loadNotifyPopupView = () => import('./attention/NotifyPopupView.vue')
