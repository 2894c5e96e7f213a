// Fixed colours of the project's own marks: the bean coin and the payment channels' neutral squares.
// They stay the same in every theme, like a coin or a brand colour would.
export const BEAN_COLORS = {
  gradientFrom: '#FFDE75',
  gradientTo: '#F2A91F',
  rim: '#C77A08',
  bean: '#8A4A0C',
  innerRing: '#FFF0BE',
} as const

export const PAY_CHANNEL_MARKS: Readonly<Record<string, { color: string; ink: string; glyph: string; label: string }>> = {
  alipay: { color: '#1677FF', ink: '#FFFFFF', glyph: '支', label: '支付宝' },
  wechat: { color: '#07C160', ink: '#FFFFFF', glyph: '微', label: '微信支付' },
}

/** A QR code is read dark on light whatever the theme. */
export const QR_SURFACE = '#FFFFFF'

const beanPictures = new Map<boolean, string>()

/** The bean coin as an SVG document (a data URL), with the inner ring for the larger sizes. */
export function beanPictureUrl(innerRing: boolean): string {
  let url = beanPictures.get(innerRing)
  if (url) return url
  const c = BEAN_COLORS
  const svg =
    '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 32 32">' +
    `<defs><linearGradient id="g" x1="0" y1="0" x2="1" y2="1"><stop offset="0" stop-color="${c.gradientFrom}"/><stop offset="1" stop-color="${c.gradientTo}"/></linearGradient></defs>` +
    `<circle cx="16" cy="16" r="15" fill="${c.rim}"/><circle cx="16" cy="16" r="13" fill="url(#g)"/>` +
    (innerRing ? `<circle cx="16" cy="16" r="10.5" fill="none" stroke="${c.innerRing}" stroke-width="1"/>` : '') +
    `<path d="M12.2 19.6c-1.9-2.4-1.2-6.4 1.6-8.2 2.6-1.7 6-.9 6.9 1.4.6 1.5-.3 2.4-1.5 2.9-1.3.5-2 1.3-2.2 2.6-.4 2.4-3.2 3.4-4.8 1.3z" fill="${c.bean}"/>` +
    '</svg>'
  url = `data:image/svg+xml,${encodeURIComponent(svg)}`
  beanPictures.set(innerRing, url)
  return url
}
