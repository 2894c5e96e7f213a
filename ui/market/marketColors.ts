// The marketplace's fixed colours: service-type chips, medals, banner slides, statistics and the game
// fallback. They are the same in every palette, so they live here and reach the components' styles as
// custom properties (`marketStyleVars`) or bound values.

export const GAME_FALLBACK_COLOR = '#735AFF'
export const VERIFIED_AVATAR_COLOR = '#A855F7'
export const STAR_COLOR = '#f59e0b'
export const FAVORITE_COLOR = '#ef4444'
export const BEAN_COLORS = { outer: '#F59E0B', inner: '#FCD34D' } as const

export const STAT_COLORS = { certified: '#735aff', rating: '#f59e0b', completed: '#ec4899', completion: '#10b981' } as const

export const TRUST_COLORS = { assessed: '#38BDF8', guaranteed: '#22C55E', traceable: '#A78BFA', private: '#F472B6' } as const

export const BANNER_TAG_END = '#EC4899'

export const BANNER_COLORS = {
  guarantee: { colors: ['#2B1B52', '#1A1033', '#31133D'], glow: '#8B5CF6' },
  certified: { colors: ['#3D2A05', '#241A05', '#43300A'], glow: '#F59E0B' },
  team: { colors: ['#3D0A2A', '#200515', '#3F0D33'], glow: '#EC4899' },
} as const

export const QUICK_ENTRY_COLORS = { companion: '#ec4899', coaching: '#ff6b35' } as const

/** Custom properties every marketplace component root carries. */
export const marketStyleVars: Readonly<Record<string, string>> = Object.freeze({
  '--mk-companion': 'linear-gradient(90deg, #ec4899, #a855f7)',
  '--mk-coaching': 'linear-gradient(90deg, #ff8a00, #ff4d1f)',
  '--mk-rank-button': 'linear-gradient(90deg, #f59e0b, #ef4444)',
  '--mk-silver': 'linear-gradient(180deg, #cbd5e1, #94a3b8)',
  '--mk-gold': 'linear-gradient(180deg, #fcd34d, #f59e0b)',
  '--mk-bronze': 'linear-gradient(180deg, #fdba74, #c2410c)',
  '--mk-male': '#3b82f6',
  '--mk-female': '#ec4899',
  '--mk-verified': 'rgba(168, 85, 247, 0.9)',
  '--mk-paper': '#ffffff',
})
