// The referral poster: a 300 × 418 card drawn at scale 3 with the inviter's avatar (or initial), the
// invitation texts and the QR code of the invite link, encoded as a PNG. An avatar that has not loaded
// within 4 s is given up, so a slow picture server never holds the poster back.
import { initialOf } from './referralModel'
import { roundRectPath } from '@/kit/canvas'

export const POSTER_WIDTH = 300
export const POSTER_HEIGHT = 418
export const POSTER_SCALE = 3
export const POSTER_AVATAR_TIMEOUT_MS = 4000
const FONT = "-apple-system, BlinkMacSystemFont, 'PingFang SC', 'Microsoft YaHei', sans-serif"
export const QR_COLORS = { dark: '#18182A', light: '#FFFFFF' } as const

export interface PosterInput {
  link: string
  inviteCode: string
  nickname: string
  avatar: string | null
}

/** The QR code of a link as a data URL (margin 0, error correction M, the poster's colours). */
export async function referralQrDataUrl(text: string, width: number): Promise<string> {
  const QRCode = await import('qrcode')
  return QRCode.toDataURL(text, { type: 'image/png', errorCorrectionLevel: 'M', margin: 0, width, color: { dark: QR_COLORS.dark, light: QR_COLORS.light } })
}

/** Loads a picture; null when it fails or takes longer than the time-out. */
export function loadPosterImage(url: string, timeoutMs: number, crossOrigin = true): Promise<HTMLImageElement | null> {
  return new Promise((resolve) => {
    const image = new Image()
    if (crossOrigin) image.crossOrigin = 'anonymous'
    const timer = setTimeout(() => finish(null), timeoutMs)
    function finish(result: HTMLImageElement | null): void {
      clearTimeout(timer)
      image.onload = null
      image.onerror = null
      resolve(result)
    }
    image.onload = () => finish(image)
    image.onerror = () => finish(null)
    image.src = url
  })
}

function fitText(ctx: CanvasRenderingContext2D, text: string, width: number): string {
  if (ctx.measureText(text).width <= width) return text
  const chars = Array.from(text)
  while (chars.length && ctx.measureText(`${chars.join('')}…`).width > width) chars.pop()
  return `${chars.join('')}…`
}

/** Draws the poster in logical pixels onto a context already scaled. */
export function paintPoster(ctx: CanvasRenderingContext2D, input: PosterInput, avatar: CanvasImageSource | null, qr: CanvasImageSource | null): void {
  const gradient = ctx.createLinearGradient(0, 0, POSTER_WIDTH, POSTER_HEIGHT)
  gradient.addColorStop(0, '#3B2683')
  gradient.addColorStop(1, '#1A0E36')
  roundRectPath(ctx, 0, 0, POSTER_WIDTH, POSTER_HEIGHT, 24)
  ctx.fillStyle = gradient
  ctx.fill()

  const size = 42
  ctx.save()
  ctx.beginPath()
  ctx.arc(22 + size / 2, 24 + size / 2, size / 2, 0, Math.PI * 2)
  ctx.closePath()
  ctx.clip()
  if (avatar) ctx.drawImage(avatar, 22, 24, size, size)
  else {
    ctx.fillStyle = 'rgba(255, 255, 255, 0.14)'
    ctx.fillRect(22, 24, size, size)
    ctx.fillStyle = '#FFFFFF'
    ctx.font = `800 ${Math.round(size * 0.4)}px ${FONT}`
    ctx.textAlign = 'center'
    ctx.textBaseline = 'middle'
    ctx.fillText(initialOf(input.nickname), 22 + size / 2, 24 + size / 2)
  }
  ctx.restore()

  ctx.textAlign = 'left'
  ctx.textBaseline = 'alphabetic'
  ctx.fillStyle = '#FFFFFF'
  ctx.font = `800 15px ${FONT}`
  ctx.fillText(fitText(ctx, input.nickname, 204), 74, 42)
  ctx.fillStyle = 'rgba(255, 255, 255, 0.72)'
  ctx.font = `12px ${FONT}`
  ctx.fillText('邀请你加入Orvane', 74, 60)

  ctx.textAlign = 'center'
  ctx.fillStyle = '#FFFFFF'
  ctx.font = `900 22px ${FONT}`
  ctx.fillText('实力相伴，有人并肩', 150, 112)
  ctx.fillStyle = 'rgba(255, 255, 255, 0.7)'
  ctx.font = `12px ${FONT}`
  ctx.fillText('专业陪练 · 高质量陪玩 · 平台担保交易', 150, 134)

  roundRectPath(ctx, 64, 154, 172, 172, 16)
  ctx.fillStyle = '#FFFFFF'
  ctx.fill()
  if (qr) ctx.drawImage(qr, 72, 162, 156, 156)

  ctx.fillStyle = '#FFFFFF'
  ctx.font = `700 13px ${FONT}`
  ctx.fillText(`扫码注册 · 邀请码 ${input.inviteCode}`, 150, 354)
  ctx.fillStyle = 'rgba(255, 255, 255, 0.6)'
  ctx.font = `11px ${FONT}`
  ctx.fillText('注册后下载Orvane App，用手机号短信登录', 150, 374)
}

function encode(canvas: HTMLCanvasElement): Promise<Blob> {
  return new Promise((resolve, reject) => canvas.toBlob((blob) => (blob ? resolve(blob) : reject(new Error('海报生成失败'))), 'image/png'))
}

async function drawOnce(input: PosterInput, avatar: CanvasImageSource | null, qr: CanvasImageSource | null, scale: number): Promise<Blob> {
  const canvas = document.createElement('canvas')
  canvas.width = POSTER_WIDTH * scale
  canvas.height = POSTER_HEIGHT * scale
  const ctx = canvas.getContext('2d')
  if (!ctx) throw new Error('海报生成失败')
  ctx.scale(scale, scale)
  paintPoster(ctx, input, avatar, qr)
  return encode(canvas)
}

/** The poster as a PNG. A picture that taints the canvas makes the first encoding fail: it is drawn again without it. */
export async function drawReferralPoster(input: PosterInput, options: { scale?: number; avatarTimeoutMs?: number } = {}): Promise<Blob> {
  const scale = options.scale ?? POSTER_SCALE
  const [qr, avatar] = await Promise.all([
    referralQrDataUrl(input.link, 156 * scale).then((url) => loadPosterImage(url, 10_000, false)),
    input.avatar ? loadPosterImage(input.avatar, options.avatarTimeoutMs ?? POSTER_AVATAR_TIMEOUT_MS) : Promise.resolve(null),
  ])
  if (avatar) {
    try {
      return await drawOnce(input, avatar, qr, scale)
    } catch {
      // Drawn again below without the picture.
    }
  }
  return drawOnce(input, null, qr, scale)
}
