import { createApp } from 'vue'
import App from './App.vue'
import { invoke, isShellRuntime } from './core/shell'

if (isShellRuntime()) {
  void invoke('frontend_debug_log', { message: 'interface starting' }).catch(() => {})
}
createApp(App).mount('#app')
