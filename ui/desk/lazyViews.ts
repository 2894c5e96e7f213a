// The desk's views that load when first shown. They sit apart from the area's face, so that taking one of
// these loaders through the face does not bring the rest of the face with it.
export const loadProviderDeskPane = () => import('./ProviderDeskPane.vue')
