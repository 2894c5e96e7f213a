// The page's entry, the same in every window: page-wide guards, the REST client's unauthorized notice,
// then `bootstrap` (storage cache, runtime configuration, window size for the kind, the root view).
import { createApp } from 'vue'
import App from './App.vue'
import { baseUrlManager } from './core/baseUrl'
import { UNAUTHORIZED_EVENT } from './core/events'
import { loadCoreRuntime } from './core/coreStartup'
import { setUnauthorizedHandler } from './core/http'
import { installFileDropGuard, installFocusModalityMarker } from './core/pageGuards'
import { appBootstrapConfigService } from './core/services/appBootstrapConfigService'
import { applyCurrentWindowProfile } from './core/windowKinds'
import { setBusinessTextResolver, setImDeps } from './im'
import { businessPreviewText } from './wallet'

/** Storage cache, runtime configuration, window profile, then the root view; each step awaited. */
export async function bootstrap(): Promise<void> {
  await loadCoreRuntime()
  await applyCurrentWindowProfile()
  createApp(App).mount('#app')
}

installFocusModalityMarker()
installFileDropGuard()
setUnauthorizedHandler(() => window.dispatchEvent(new Event(UNAUTHORIZED_EVENT)))
// The chat session reaches the bootstrap configuration and the line probe through these.
setImDeps({
  sdkAppId: () => appBootstrapConfigService.config.imSdkAppId,
  initBootstrapConfig: () => appBootstrapConfigService.init(),
  initBaseUrlForStartup: () => baseUrlManager.initForStartup(),
})

// Conversation previews and notifications read group notices and business cards through the wallet's reader.
setBusinessTextResolver(businessPreviewText)

// Without a readable runtime configuration the page stays empty: nothing mounts.
bootstrap().catch(() => {})
