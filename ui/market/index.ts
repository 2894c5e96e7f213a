// The marketplace's public face for the areas above it.
export { default as ServiceTagChips } from './components/ServiceTagChips.vue'
export { serviceTagStore } from './serviceTagStore'
export { registerMarketSheets } from './marketSheets'
// The 首页 pane, loaded when the home first shows it.
export const loadMastersPane = () => import('./components/MastersPane.vue')
