// The orders' views that load when first shown. They sit apart from the area's face, so that taking
// one of these loaders through the face does not bring the rest of the face with it.
export const loadProviderCustomOrderDialog = () => import('./create/ProviderCustomOrderDialog.vue')
export const loadProviderOrderHall = () => import('./hall/ProviderOrderHall.vue')
export const loadWorkbenchPanes = () => import('./workbench/workbenchPanes')
export const loadServiceOrderList = () => import('./components/ServiceOrderList.vue')
export const loadServiceOrderCounts = () => Promise.all([import('./serviceOrderRepository'), import('./serviceOrderRules')])
