// The one lazily loaded entry of the staff workbenches: the home view loads the order-service pane (and
// the HR pane) through this module, so both land in the same chunk and neither reaches the first paint.
export { default as OrderWorkbenchPane } from './OrderWorkbenchPane.vue'
export { default as HrWorkbenchPane } from './hr/components/HrWorkbenchPane.vue'
