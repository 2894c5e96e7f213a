// The provider desk's public face for the layers above it: the pane the home shows a provider.
export { loadProviderDeskPane } from './lazyViews'
