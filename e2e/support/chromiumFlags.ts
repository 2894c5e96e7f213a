// The switches every journey's Chromium starts with (playwright.config.ts, and journeys that launch
// with switches of their own add theirs to these).
//
// Chromium must never reach the network: no first-run work, no background updates, no QUIC, no GPU, and
// every address that is not loopback goes to a proxy on loopback where nothing answers (Chromium sends
// loopback addresses direct), so the fence costs no interception of the pages' own requests.
//
// Each browser context is a window of its own, and every window of the full browser loads the address
// bar's pop-up pages in a renderer of their own: about three processor-seconds per journey that no page
// of ours needs. Chromium keeps only the last --disable-features switch, and the test runner passes one
// of its own, so this one repeats the runner's list (playwright-core 1.66's) before adding those pages.
export const RUNNER_DISABLED_FEATURES = [
  'AvoidUnnecessaryBeforeUnloadCheckSync',
  'DestroyProfileOnBrowserClose',
  'HttpsUpgrades',
  'HttpsFirstBalancedModeAutoEnable',
  'LensOverlay',
  'MediaRouter',
  'PaintHolding',
  'SuppressFullscreenFromUnfocusedView',
  'ThirdPartyStoragePartitioning',
  'AvoidCorsURLLoaderRestartOnRedirect',
  'TcpPortRandomizationWin',
  'OptimizationHints',
  'NetworkTimeServiceQuerying',
  'AimEnabled',
  'PreconnectToSearch',
]

export const JOURNEY_CHROMIUM_FLAGS = [
  '--proxy-server=http://127.0.0.1:9',
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
  `--disable-features=${[...RUNNER_DISABLED_FEATURES, 'WebUIOmniboxPopup', 'WebUIOmniboxAimPopup'].join(',')}`,
]
