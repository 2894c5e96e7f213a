// Opening a moment's media full-window, and the colour of a game's icon square.
import { openImageGallery, openVideoPreview } from '@/chat'
import type { CommunityMoment } from './communityRecords'

export function openCommunityMedia(moment: Pick<CommunityMoment, 'media'>, index: number): void {
  const item = moment.media[index]
  if (!item) return
  if (item.kind === '2') {
    openVideoPreview({ src: item.url, poster: item.coverUrl, title: '视频' })
    return
  }
  const pictures = moment.media.filter((media) => media.kind !== '2')
  openImageGallery({ items: pictures.map((media) => ({ src: media.url, title: '' })), index: Math.max(0, pictures.indexOf(item)) })
}

/** A game's theme colour as "#rrggbb": "#" or "0x" dropped, an alpha of eight digits left out; else the default. */
export function gameIconColor(value: string | undefined): string {
  const hex = (value ?? '').trim().replace(/^(#|0x)/i, '')
  if (/^[0-9a-f]{6}$/i.test(hex)) return `#${hex}`
  if (/^[0-9a-f]{8}$/i.test(hex)) return `#${hex.slice(2)}`
  return '#735aff'
}
