// The settings' views that load when first shown. They sit apart from the area's face, so that taking
// one of these loaders through the face does not bring the rest of the face with it.
export const loadSettingsPane = () => import('./SettingsPane.vue')
export const loadAboutPane = () => import('./AboutPane.vue')
export const loadFeedbackPanel = () => import('./FeedbackPanel.vue')
