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
