// The marketplace's seed for areas that read it before anyone opened the marketplace (provider packages
// and their authorisations): built on first use exactly as the marketplace builds it.
import { buildSeed, type MarketSeed } from './market/seed'
import type { StandinState } from './state'

export function marketOf(state: StandinState, origin = 'http://127.0.0.1'): MarketSeed {
  let seed = state.areas.get('market') as MarketSeed | undefined
  if (!seed) {
    seed = buildSeed(state, origin)
    state.areas.set('market', seed)
  }
  return seed
}
