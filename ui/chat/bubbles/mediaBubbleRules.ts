// Rules of the video and voice bubbles that do not need a page: which cover a video uses, how large it is
// drawn, and how wide a voice bubble is.
import type { ChatMessage } from '@/im'
import { voiceBarCount } from '../voiceRecorder'
import { type DeliveryState, metaReserve } from './bubbleRules'

type VideoFacts = Pick<ChatMessage, 'videoUrl' | 'videoSnapshotUrl' | 'videoSnapshotWidth' | 'videoSnapshotHeight' | 'status' | 'isSelf'>

/** A snapshot with a side above 0 but below 16 pixels is a placeholder, not a picture. */
export function snapshotCountsMissing(message: VideoFacts): boolean {
  const w = Number(message.videoSnapshotWidth) || 0
  const h = Number(message.videoSnapshotHeight) || 0
  if ((w > 0 && w < 16) || (h > 0 && h < 16)) return true
  return !String(message.videoSnapshotUrl ?? '').trim()
}

export function usableSnapshotUrl(message: VideoFacts): string {
  return snapshotCountsMissing(message) ? '' : String(message.videoSnapshotUrl ?? '').trim()
}

/** Whether the bubble takes its cover from the video: a local video, an unusable snapshot, or an own
 *  message that is still sending or failed. A received video without any snapshot URL is not captured. */
export function needsLocalFrame(message: VideoFacts): boolean {
  const url = String(message.videoUrl ?? '').trim()
  if (!url) return false
  if (url.startsWith('blob:')) return true
  const status = String(message.status ?? '').toLowerCase()
  if (message.isSelf && (status === 'unsend' || status === 'sending' || status === 'fail' || status === 'failed')) return true
  const hasSnapshotUrl = !!String(message.videoSnapshotUrl ?? '').trim()
  return hasSnapshotUrl && snapshotCountsMissing(message)
}

/** The cover's size fitted into 320 x 260 without enlarging; null without a size. */
export function videoFrameSize(width: number, height: number): { width: number; height: number } | null {
  if (!(width > 0 && height > 0)) return null
  const scale = Math.min(1, 320 / width, 260 / height)
  return { width: Math.max(1, Math.round(width * scale)), height: Math.max(1, Math.round(height * scale)) }
}

/** The duration text of a voice bubble: whole seconds and a straight double quote. */
export function voiceDurationText(seconds: number): string {
  return `${Math.max(0, Math.round(Number(seconds) || 0))}"`
}

export function audioBubbleWidth(seconds: number, timeText: string, state: DeliveryState): number {
  const text = voiceDurationText(seconds)
  const width = voiceBarCount(seconds) * 4 + Math.max(16, text.length * 8) + metaReserve(timeText, state) + 56
  return Math.min(320, Math.max(148, Math.round(width)))
}
