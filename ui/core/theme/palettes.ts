// The four colour palettes of the interface: the same custom properties in each, set on the document
// element. Light mode uses one of three light palettes; dark mode has one palette.

export type ThemePalette = Readonly<Record<string, string>>

const glow = (stops: [string, string][]) => stops.map(([from, to]) => `radial-gradient(closest-side, ${from}, ${to})`)

// The body's five soft colour layers, each fading from a colour to transparent.
const BODY_IMAGE = {
  default: glow([
    ['#93c5fd', 'rgba(147, 197, 253, 0)'],
    ['#bfdbfe', 'rgba(191, 219, 254, 0)'],
    ['#ffffff', 'rgba(255, 255, 255, 0)'],
    ['#dbeafe', 'rgba(219, 234, 254, 0)'],
    ['#e0f2fe', 'rgba(224, 242, 254, 0)'],
  ]),
  green: glow([
    ['#30cfd0', 'rgba(235, 105, 78, 0)'],
    ['#52aea3', 'rgba(243, 11, 164, 0)'],
    ['#fff1eb', 'rgba(254, 234, 131, 0)'],
    ['#fed6e3', 'rgba(170, 142, 245, 0)'],
    ['#a8edea', 'rgba(248, 192, 147, 0)'],
  ]),
  yellow: glow([
    ['#f99b0c', 'rgba(249, 155, 12, 0)'],
    ['#fdba74', 'rgba(253, 186, 116, 0)'],
    ['#fff7ed', 'rgba(255, 247, 237, 0)'],
    ['#fde68a', 'rgba(253, 230, 138, 0)'],
    ['#fed7aa', 'rgba(254, 215, 170, 0)'],
  ]),
  dark: glow([
    ['rgba(249, 155, 12, 0.14)', 'rgba(249, 155, 12, 0)'],
    ['rgba(96, 165, 250, 0.13)', 'rgba(96, 165, 250, 0)'],
    ['rgba(39, 56, 77, 0.94)', 'rgba(39, 56, 77, 0)'],
    ['rgba(31, 47, 66, 0.97)', 'rgba(31, 47, 66, 0)'],
    ['rgba(15, 23, 42, 0.3)', 'rgba(15, 23, 42, 0)'],
  ]),
}

// variable, default light, green light, yellow light, dark
const ROWS: readonly (readonly [string, string, string, string, string])[] = [
  ['--theme-primary', '#2563eb', '#13987f', '#f99b0c', '#f99b0c'],
  ['--theme-primary-strong', '#1d4ed8', '#0f8b74', '#ea580c', '#ea580c'],
  ['--theme-primary-gradient', 'linear-gradient(135deg, #2563eb 0%, #1d4ed8 100%)', 'linear-gradient(135deg, #13987f 0%, #33c2a5 100%)', 'linear-gradient(135deg, #f99b0c 0%, #ea580c 100%)', 'linear-gradient(135deg, #f99b0c 0%, #ea580c 100%)'],
  ['--theme-primary-soft', 'rgba(37, 99, 235, 0.12)', 'rgba(19, 152, 127, 0.12)', 'rgba(249, 155, 12, 0.12)', 'rgba(249, 155, 12, 0.16)'],
  ['--theme-primary-soft-strong', 'rgba(37, 99, 235, 0.18)', 'rgba(19, 152, 127, 0.18)', 'rgba(249, 155, 12, 0.18)', 'rgba(249, 155, 12, 0.22)'],
  ['--theme-primary-soft-border', 'rgba(37, 99, 235, 0.22)', 'rgba(19, 152, 127, 0.22)', 'rgba(249, 155, 12, 0.24)', 'rgba(249, 155, 12, 0.28)'],
  ['--theme-primary-soft-text', '#2563eb', '#13987f', '#ea580c', '#fbbf24'],
  ['--theme-sidebar-bg', '#ffffff', '#13987f', 'color-mix(in srgb, #f99b0c 82%, white 18%)', '#0f172a'],
  ['--theme-sidebar-text', '#475569', '#eafff8', '#fff8eb', '#e2e8f0'],
  ['--theme-sidebar-text-muted', '#94a3b8', 'rgba(234, 255, 248, 0.72)', 'rgba(255, 248, 235, 0.76)', 'rgba(226, 232, 240, 0.7)'],
  ['--theme-sidebar-hover', 'rgba(37, 99, 235, 0.08)', 'rgba(255, 255, 255, 0.18)', 'rgba(255, 255, 255, 0.18)', 'rgba(255, 255, 255, 0.08)'],
  ['--theme-sidebar-active-bg', '#eff6ff', 'rgba(255, 255, 255, 0.16)', 'rgba(255, 255, 255, 0.18)', 'rgba(249, 155, 12, 0.18)'],
  ['--theme-sidebar-active-text', '#2563eb', '#ffffff', '#ffffff', '#ffffff'],
  ['--theme-sidebar-avatar-bg', '#2563eb', '#0f8b74', '#ea580c', '#f99b0c'],
  ['--theme-sidebar-avatar-ring', '#ffffff', '#13987f', 'color-mix(in srgb, #f99b0c 82%, white 18%)', '#0f172a'],
  ['--theme-workspace-bg', '#fefefe', '#f6fbfa', '#fffaf4', '#1f2f42'],
  ['--theme-workspace-shell-bg', 'linear-gradient(180deg, #fefefe 0%, #fefefe 100%)', 'linear-gradient(180deg, #f6fbfa 0%, #f6fbfa 100%)', 'linear-gradient(180deg, #fffaf4 0%, #fffaf4 100%)', 'linear-gradient(180deg, #1f2f42 0%, #1f2f42 100%)'],
  ['--theme-body-bg-color', '#eef4ff', '#d8eee2', '#fff3df', '#121d2a'],
  ['--theme-body-bg-image', BODY_IMAGE.default.join(', '), BODY_IMAGE.green.join(', '), BODY_IMAGE.yellow.join(', '), BODY_IMAGE.dark.join(', ')],
  // The same five layers one by one, for the page backdrop that moves each on its own element.
  ...[0, 1, 2, 3, 4].map((i) => [`--theme-body-layer-${i + 1}`, BODY_IMAGE.default[i], BODY_IMAGE.green[i], BODY_IMAGE.yellow[i], BODY_IMAGE.dark[i]] as const),
  ['--theme-surface-bg', '#ffffff', '#ffffff', '#ffffff', '#27384d'],
  ['--theme-surface-muted', '#f8fafc', '#f3fbf8', '#fffaf2', '#2b3e56'],
  ['--theme-surface-elevated', 'rgba(255, 255, 255, 0.92)', 'rgba(255, 255, 255, 0.92)', 'rgba(255, 255, 255, 0.92)', 'rgba(39, 56, 77, 0.92)'],
  ['--theme-card-bg', 'rgba(255, 255, 255, 0.94)', 'rgba(255, 255, 255, 0.94)', 'rgba(255, 255, 255, 0.94)', 'rgba(39, 56, 77, 0.94)'],
  ['--theme-card-muted-bg', '#f8fafc', '#f4fbf7', '#fff8ef', '#2f435c'],
  ['--theme-card-hover', 'rgba(15, 23, 42, 0.04)', 'rgba(19, 152, 127, 0.05)', 'rgba(249, 155, 12, 0.05)', 'rgba(255, 255, 255, 0.07)'],
  ['--theme-border-color', 'rgba(148, 163, 184, 0.18)', 'rgba(19, 152, 127, 0.16)', 'rgba(249, 155, 12, 0.16)', 'rgba(159, 176, 195, 0.18)'],
  ['--theme-border-strong', 'rgba(148, 163, 184, 0.26)', 'rgba(19, 152, 127, 0.22)', 'rgba(249, 155, 12, 0.24)', 'rgba(159, 176, 195, 0.28)'],
  ['--theme-divider-color', 'rgba(148, 163, 184, 0.16)', 'rgba(19, 152, 127, 0.14)', 'rgba(148, 163, 184, 0.16)', 'rgba(159, 176, 195, 0.16)'],
  ['--theme-text-primary', '#111827', '#0f172a', '#111827', '#f8fafc'],
  ['--theme-text-secondary', '#475569', '#475569', '#475569', '#d6e0ea'],
  ['--theme-text-muted', '#64748b', '#64748b', '#64748b', '#9fb0c3'],
  ['--theme-text-soft', '#94a3b8', '#94a3b8', '#94a3b8', '#7f93a9'],
  ['--theme-danger', '#dc2626', '#dc2626', '#dc2626', '#f87171'],
  ['--theme-danger-soft', 'rgba(239, 68, 68, 0.12)', 'rgba(239, 68, 68, 0.12)', 'rgba(239, 68, 68, 0.12)', 'rgba(248, 113, 113, 0.16)'],
  ['--theme-warning', '#d97706', '#d97706', '#d97706', '#f59e0b'],
  ['--theme-warning-soft', 'rgba(245, 158, 11, 0.14)', 'rgba(245, 158, 11, 0.14)', 'rgba(245, 158, 11, 0.14)', 'rgba(245, 158, 11, 0.18)'],
  ['--theme-success', '#16a34a', '#16a34a', '#16a34a', '#4ade80'],
  ['--theme-success-soft', 'rgba(34, 197, 94, 0.12)', 'rgba(34, 197, 94, 0.12)', 'rgba(34, 197, 94, 0.12)', 'rgba(74, 222, 128, 0.16)'],
  ['--theme-info', '#2563eb', '#2563eb', '#2563eb', '#93c5fd'],
  ['--theme-info-soft', 'rgba(37, 99, 235, 0.12)', 'rgba(37, 99, 235, 0.12)', 'rgba(37, 99, 235, 0.12)', 'rgba(147, 197, 253, 0.18)'],
  ['--theme-overlay', 'rgba(15, 23, 42, 0.36)', 'rgba(15, 23, 42, 0.36)', 'rgba(15, 23, 42, 0.36)', 'rgba(12, 18, 30, 0.58)'],
  ['--theme-shadow-color', 'rgba(15, 23, 42, 0.12)', 'rgba(15, 23, 42, 0.12)', 'rgba(15, 23, 42, 0.12)', 'rgba(9, 14, 24, 0.42)'],
  ['--theme-search-bg', '#f1f5f9', '#edf7f4', '#fff7ec', '#30445d'],
  ['--theme-topbar-shadow', '0 2px 4px rgb(0 0 0 / 5%)', '0 2px 4px rgb(0 0 0 / 5%)', '0 2px 4px rgb(0 0 0 / 5%)', '0 2px 12px rgb(9 14 24 / 28%)'],
  ['--theme-scrollbar-thumb', 'rgba(148, 163, 184, 0.55)', 'rgba(19, 152, 127, 0.42)', 'rgba(249, 155, 12, 0.38)', 'rgba(159, 176, 195, 0.34)'],
  ['--theme-scrollbar-thumb-hover', 'rgba(100, 116, 139, 0.72)', 'rgba(15, 139, 116, 0.64)', 'rgba(234, 88, 12, 0.58)', 'rgba(214, 224, 234, 0.42)'],
  // The sign-in views' own colours (brand violet, warm orange), dialog details, the lock screen's dark
  // wallpaper, the toast's marks and the category tones of the account pages. Light palettes share them.
  ['--theme-on-accent', '#ffffff', '#ffffff', '#ffffff', '#ffffff'],
  ['--theme-brand', '#735aff', '#735aff', '#735aff', '#8f7bff'],
  ['--theme-brand-light', '#8f7bff', '#8f7bff', '#8f7bff', '#a594ff'],
  ['--theme-brand-tint', '#f4f1ff', '#f4f1ff', '#f4f1ff', '#262b45'],
  ['--theme-brand-tint-strong', '#efecfb', '#efecfb', '#efecfb', '#2e3452'],
  ['--theme-brand-ring', '#d9d2ff', '#d9d2ff', '#d9d2ff', '#4a4380'],
  ['--theme-brand-border', '#e4e1f2', '#e4e1f2', '#e4e1f2', 'rgba(159, 176, 195, 0.28)'],
  ['--theme-brand-text', '#18182a', '#18182a', '#18182a', '#f8fafc'],
  ['--theme-brand-text-secondary', '#5c5c72', '#5c5c72', '#5c5c72', '#d6e0ea'],
  ['--theme-brand-text-muted', '#9494a8', '#9494a8', '#9494a8', '#9fb0c3'],
  ['--theme-brand-orange', '#ff7a3d', '#ff7a3d', '#ff7a3d', '#ff8f5c'],
  ['--theme-brand-orange-soft', '#fff1e8', '#fff1e8', '#fff1e8', '#3a2a22'],
  ['--theme-brand-warm-tint', '#fff7f2', '#fff7f2', '#fff7f2', '#2f2b2b'],
  ['--theme-input-bg', '#f7f7fb', '#f7f7fb', '#f7f7fb', '#2b3e56'],
  ['--theme-link', '#3370ff', '#3370ff', '#3370ff', '#70b8ff'],
  ['--theme-text-caption', '#86909c', '#86909c', '#86909c', '#9fb0c3'],
  ['--theme-control-border', '#d9dce3', '#d9dce3', '#d9dce3', 'rgba(159, 176, 195, 0.34)'],
  ['--theme-danger-strong', '#e5484d', '#e5484d', '#e5484d', '#f87171'],
  ['--theme-error-text', '#ff4d4f', '#ff4d4f', '#ff4d4f', '#ff6369'],
  ['--theme-notice-bg', '#fff7e8', '#fff7e8', '#fff7e8', 'rgba(245, 158, 11, 0.16)'],
  ['--theme-notice-text', '#a15c00', '#a15c00', '#a15c00', '#fbbf24'],
  ['--theme-lock-wallpaper', 'linear-gradient(160deg, #0f172a 0%, #1e3a5f 55%, #27384d 100%)', 'linear-gradient(160deg, #0f172a 0%, #1e3a5f 55%, #27384d 100%)', 'linear-gradient(160deg, #0f172a 0%, #1e3a5f 55%, #27384d 100%)', 'linear-gradient(160deg, #0f172a 0%, #1e3a5f 55%, #27384d 100%)'],
  ['--theme-lock-error', '#fca5a5', '#fca5a5', '#fca5a5', '#fca5a5'],
  ['--theme-lock-error-border', '#f87171', '#f87171', '#f87171', '#f87171'],
  ['--theme-toast-success', '#3dd68c', '#3dd68c', '#3dd68c', '#3dd68c'],
  ['--theme-toast-error', '#ff6369', '#ff6369', '#ff6369', '#ff6369'],
  ['--theme-toast-warning', '#ffc53d', '#ffc53d', '#ffc53d', '#ffc53d'],
  ['--theme-toast-info', '#70b8ff', '#70b8ff', '#70b8ff', '#70b8ff'],
  ['--theme-tone-sky', '#0ea5e9', '#0ea5e9', '#0ea5e9', '#38bdf8'],
  ['--theme-tone-amber', '#f59e0b', '#f59e0b', '#f59e0b', '#fbbf24'],
  ['--theme-tone-green', '#22c55e', '#22c55e', '#22c55e', '#4ade80'],
  ['--theme-tone-teal', '#14b8a6', '#14b8a6', '#14b8a6', '#2dd4bf'],
  ['--theme-tone-rose', '#f43f5e', '#f43f5e', '#f43f5e', '#fb7185'],

]

function column(index: 1 | 2 | 3 | 4): ThemePalette {
  return Object.freeze(Object.fromEntries(ROWS.map((row) => [row[0], row[index]])))
}

export const DEFAULT_LIGHT_THEME = column(1)
export const GREEN_LIGHT_THEME = column(2)
export const YELLOW_LIGHT_THEME = column(3)
export const DARK_THEME = column(4)

/** Older style sheets read these names; each takes the value of a palette property. */
export const THEME_ALIASES: readonly (readonly [string, string])[] = Object.freeze([
  ['--left-bg-color', '--theme-sidebar-bg'],
  ['--left-text-color', '--theme-sidebar-text'],
  ['--left-active-bg-color', '--theme-sidebar-active-bg'],
  ['--left-active-icon-color', '--theme-sidebar-active-text'],
  ['--left-active-hover', '--theme-sidebar-active-text'],
  ['--left-bg-hover', '--theme-sidebar-hover'],
  ['--center-bg-color', '--theme-workspace-bg'],
  ['--text-color', '--theme-text-primary'],
  ['--line-color', '--theme-divider-color'],
  ['--right-chat-footer-line-color', '--theme-divider-color'],
  ['--search-bg-color', '--theme-search-bg'],
  ['--workspace-topbar-shadow', '--theme-topbar-shadow'],
  ['--app-scrollbar-thumb', '--theme-scrollbar-thumb'],
  ['--app-scrollbar-thumb-hover', '--theme-scrollbar-thumb-hover'],
] as const)
