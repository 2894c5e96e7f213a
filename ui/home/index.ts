// The home area's public face: the home view that the app shows once signed in.
export { default as HomeView } from './HomeView.vue'
