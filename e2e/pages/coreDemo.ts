// A test-only page of the browser journeys: the front-end core's start-up steps, the line probe, an
// encrypted settings call, a toast, and layers that close with Escape. Built only with ORVANE_E2E_PAGES=1.
import { createApp } from 'vue'
import CoreDemo from './CoreDemo.vue'
import { loadCoreRuntime } from '../../ui/core/coreStartup'

loadCoreRuntime().then(
  () => {
    createApp(CoreDemo).mount('#app')
  },
  () => {},
)
