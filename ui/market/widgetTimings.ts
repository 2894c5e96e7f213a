// The delays of the masters pane's widgets.
export const RANK_HOVER_OPEN_MS = 120
export const RANK_HOVER_CLOSE_MS = 180
export const TICKER_INTERVAL_MS = 4000
export const BANNER_INTERVAL_MS = 4200
export const BANNER_FADE_STEP_MS = 50
export const KEYWORD_DELAY_MS = 350
export const HISTORY_DELAY_MS = 2000
