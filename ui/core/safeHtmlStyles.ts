// The style sheets of the sandboxed rich-text frame. The frame's document cannot see the page's custom
// properties, so the current theme values are read on the page and written into the sheet, each with a
// fallback for a page without a theme.

/** compact: change logs and agreements; article: an announcement page; popup: the announcement popup. */
export type SafeHtmlVariant = 'compact' | 'article' | 'popup'

export type ThemeReader = (name: string, fallback: string) => string

const FONT = `'Noto Sans CJK SC','PingFang SC',sans-serif`

export function frameStyleSheet(variant: SafeHtmlVariant, theme: ThemeReader): string {
  // A link whose address was removed reads as plain text.
  const base = 'html,body{margin:0;padding:0;background:transparent;word-break:break-word}a:not([href]){color:inherit;text-decoration:none}'
  if (variant === 'article') {
    const text = theme('--theme-text-primary', '#111827')
    const secondary = theme('--theme-text-secondary', '#475569')
    const muted = theme('--theme-text-muted', '#64748b')
    const border = theme('--theme-border-color', 'rgba(0,0,0,0.08)')
    const hover = theme('--theme-card-hover', 'rgba(15,23,42,0.04)')
    const primary = theme('--theme-primary', '#13987f')
    return (
      base +
      `body{color:${text};font:14px/1.75 ${FONT}}` +
      `h1{font-size:20px}h2{font-size:18px}h3{font-size:16px}h4{font-size:15px}h5,h6{font-size:14px}h1,h2,h3,h4,h5,h6{margin:.8em 0 .4em;color:${text}}` +
      `p{margin:.5em 0;color:${secondary}}a{color:${primary}}small,figcaption{color:${muted}}` +
      `img,video{max-width:100%;height:auto;border-radius:8px}` +
      `blockquote{margin:.6em 0;padding:.2em 0 .2em .9em;border-left:3px solid ${primary};background:${hover};color:${secondary}}` +
      `table{border-collapse:collapse;margin:.6em 0;max-width:100%}th,td{border:1px solid ${border};padding:4px 8px}th{background:${hover}}` +
      `ul,ol{padding-left:1.4em}hr{border:0;border-top:1px solid ${border}}`
    )
  }
  if (variant === 'popup') {
    const text = theme('--theme-text-primary', '#111827')
    const primary = theme('--theme-primary', '#13987f')
    return (
      base +
      `html,body{overflow:hidden}body{color:${text};font:14px/1.8 ${FONT}}a{color:${primary}}p{margin:.4em 0}` +
      `img{max-width:100%;height:auto;border-radius:6px}table{border-collapse:collapse}th,td{border:1px solid rgba(0,0,0,0.08);padding:2px 6px}`
    )
  }
  const text = theme('--theme-text-primary', 'CanvasText')
  const link = theme('--theme-primary', 'LinkText')
  const muted = theme('--theme-text-secondary', 'GrayText')
  return (
    base +
    `body{color:${text};font:13px/1.7 ${FONT}}a{color:${link}}h1,h2,h3,h4{margin:.4em 0;font-size:14px}ul,ol{padding-left:1.4em;margin:.3em 0}p{margin:.3em 0}` +
    `blockquote{margin:.3em 0;padding-left:.8em;color:${muted}}img{max-width:100%;height:auto}table{border-collapse:collapse}th,td{border:1px solid ${muted};padding:2px 6px}`
  )
}
