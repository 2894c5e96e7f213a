// The "me" area's public face for the areas above it.
export { default as MinorModeGate } from './youth/components/MinorModeGate.vue'
