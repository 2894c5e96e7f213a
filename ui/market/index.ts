// The marketplace's public face for the areas above it.
export { default as ServiceTagChips } from './components/ServiceTagChips.vue'
export { serviceTagStore } from './serviceTagStore'
export { registerMarketSheets } from './marketSheets'
