import { createApp } from 'vue'
import App from './App.vue'
import { loadCoreRuntime } from './core/coreStartup'

// Without a readable runtime configuration the page stays empty: nothing mounts.
loadCoreRuntime().then(
  () => {
    createApp(App).mount('#app')
  },
  () => {},
)
