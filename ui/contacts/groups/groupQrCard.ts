// The shareable card of a group: its name, number and a QR code of the invite link, drawn on a canvas at
// three times its logical size (a 960 x 1,296 PNG).
import QRCode from 'qrcode'
import { roundRectPath } from '@/kit/canvas'

export const QR_CARD = Object.freeze({ width: 320, height: 432, scale: 3, radius: 24 })
const FONT = "-apple-system, BlinkMacSystemFont, 'PingFang SC', 'Microsoft YaHei', sans-serif"
const NAME_MAX_WIDTH = 214

export interface QrCardInput {
  link: string
  groupNo: string
  groupName: string
  avatar: HTMLImageElement | null
}

/** The name as drawn: characters dropped from the end until it fits with "…". */
export function fitName(name: string, fits: (text: string) => boolean): string {
  if (fits(name)) return name
  const points = [...name]
  while (points.length > 0) {
    points.pop()
    const candidate = `${points.join('')}…`
    if (fits(candidate)) return candidate
  }
  return '…'
}

/** Where the header texts go: the name baseline sits lower when there is no number line. */
export function qrCardHeader(groupNo: string): { nameBaseline: number; numberLine: string | null } {
  const number = groupNo.trim()
  return number ? { nameBaseline: 44, numberLine: `群号 ${number}` } : { nameBaseline: 53, numberLine: null }
}

/** Draws the card and answers it as a PNG data URL; throws when the canvas cannot be read (tainted). */
export async function drawQrCard(input: QrCardInput): Promise<string> {
  const canvas = document.createElement('canvas')
  canvas.width = QR_CARD.width * QR_CARD.scale
  canvas.height = QR_CARD.height * QR_CARD.scale
  const ctx = canvas.getContext('2d')
  if (!ctx) throw new Error('canvas unavailable')
  ctx.scale(QR_CARD.scale, QR_CARD.scale)
  roundRectPath(ctx, 0, 0, QR_CARD.width, QR_CARD.height, QR_CARD.radius)
  ctx.fillStyle = '#FFFFFF'
  ctx.fill()

  // Avatar, or the first character of the name on a tinted square.
  ctx.save()
  roundRectPath(ctx, 22, 22, 50, 50, 14)
  ctx.clip()
  if (input.avatar) ctx.drawImage(input.avatar, 22, 22, 50, 50)
  else {
    ctx.fillStyle = 'rgba(115, 90, 255, 0.12)'
    ctx.fillRect(22, 22, 50, 50)
    ctx.fillStyle = '#735AFF'
    ctx.font = `800 20px ${FONT}`
    ctx.textAlign = 'center'
    ctx.textBaseline = 'middle'
    ctx.fillText([...input.groupName.trim()][0] ?? '群', 47, 47)
  }
  ctx.restore()

  const header = qrCardHeader(input.groupNo)
  ctx.textAlign = 'left'
  ctx.textBaseline = 'alphabetic'
  ctx.font = `800 16px ${FONT}`
  ctx.fillStyle = '#18182A'
  ctx.fillText(fitName(input.groupName, (text) => ctx.measureText(text).width <= NAME_MAX_WIDTH), 84, header.nameBaseline)
  if (header.numberLine) {
    ctx.font = `400 12px ${FONT}`
    ctx.fillStyle = '#9494A8'
    ctx.fillText(header.numberLine, 84, 64)
  }

  const qr = document.createElement('canvas')
  await QRCode.toCanvas(qr, input.link, { errorCorrectionLevel: 'M', margin: 0, width: 220 * QR_CARD.scale, color: { dark: '#18182A', light: '#FFFFFF' } })
  ctx.drawImage(qr, 50, 102, 220, 220)

  ctx.textAlign = 'center'
  ctx.font = `700 14px ${FONT}`
  ctx.fillStyle = '#18182A'
  ctx.fillText('扫一扫二维码，加入群聊', 160, 356)
  ctx.font = `400 12px ${FONT}`
  ctx.fillStyle = '#9494A8'
  ctx.fillText('支持Orvane App、微信或手机相机扫码', 160, 376)
  return canvas.toDataURL('image/png')
}

/** The avatar as a cross-origin image, or null after a failure or four seconds. */
export function loadCardAvatar(url: string, timeoutMs = 4000): Promise<HTMLImageElement | null> {
  if (!/^https?:\/\//i.test(url.trim()) && !url.trim().startsWith('/')) return Promise.resolve(null)
  return new Promise((resolve) => {
    const image = new Image()
    image.crossOrigin = 'anonymous'
    const timer = setTimeout(() => resolve(null), timeoutMs)
    image.onload = () => {
      clearTimeout(timer)
      resolve(image)
    }
    image.onerror = () => {
      clearTimeout(timer)
      resolve(null)
    }
    image.src = url
  })
}

export function dataUrlBytes(dataUrl: string): Uint8Array {
  const base64 = dataUrl.slice(dataUrl.indexOf(',') + 1)
  const binary = atob(base64)
  const bytes = new Uint8Array(binary.length)
  for (let i = 0; i < binary.length; i += 1) bytes[i] = binary.charCodeAt(i)
  return bytes
}
