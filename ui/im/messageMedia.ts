// The media fields of a chat message: the image entries of its size types, and the video details
// the sender kept in the local custom data.

import { type AnyRecord, asRecord, fieldOf, firstNumber, firstText, isRecord } from './fields'

const IMAGE_URL_KEYS = ['localUrl', 'url', 'imageUrl', 'downloadUrl']
const IMAGE_WIDTH_KEYS = ['width', 'imageWidth']
const IMAGE_HEIGHT_KEYS = ['height', 'imageHeight']
const NO_IMAGE_ENTRIES: ReadonlyMap<number, AnyRecord> = new Map()

/** The first entry of each size type of an image's info list. */
function imageEntriesByType(list: unknown): ReadonlyMap<number, AnyRecord> {
  if (!Array.isArray(list) || list.length === 0) return NO_IMAGE_ENTRIES
  const byType = new Map<number, AnyRecord>()
  for (const record of list) {
    if (!isRecord(record)) continue
    const type = Number(record.type)
    if (!byType.has(type)) byType.set(type, record)
  }
  return byType
}

function imageUrlOf(record: AnyRecord | undefined): string {
  return record ? firstText(record, IMAGE_URL_KEYS) : ''
}

function firstSize(records: readonly (AnyRecord | undefined)[], keys: readonly string[]): number {
  for (const record of records) {
    const n = record ? firstNumber(record, keys) : 0
    if (n > 0) return n
  }
  return 0
}

// Two numbering schemes of the size types exist: 0 original, 1 large, 2 thumbnail; or 1 original,
// 2 large, 3 and 4 thumbnails. A list holding type 0 uses the first.
export function imageFields(payload: AnyRecord) {
  const byType = imageEntriesByType(payload.imageInfoArray)
  const original = asRecord(payload.originalImageInfo)
  const zeroScheme = byType.has(0)
  const full = byType.get(zeroScheme ? 0 : 1)
  const large = byType.get(zeroScheme ? 1 : 2)
  const thumb = zeroScheme ? byType.get(2) : (byType.get(4) ?? byType.get(3))
  let imageUrl = imageUrlOf(thumb) || imageUrlOf(full) || imageUrlOf(large)
  let imagePreviewUrl = imageUrlOf(full) || imageUrlOf(thumb) || imageUrlOf(large)
  if (!imageUrl && !imagePreviewUrl) {
    imageUrl = imagePreviewUrl = firstText(original, IMAGE_URL_KEYS) || firstText(payload, IMAGE_URL_KEYS)
  }
  // Dimensions come from the thumbnail first, then the original and large entries, then the
  // original image info and the payload itself.
  const sized = zeroScheme
    ? [byType.get(2), byType.get(0), byType.get(1), original, payload]
    : [byType.get(4), byType.get(3), byType.get(1), byType.get(2), original, payload]
  return {
    imageUrl,
    imagePreviewUrl,
    imageWidth: firstSize(sized, IMAGE_WIDTH_KEYS),
    imageHeight: firstSize(sized, IMAGE_HEIGHT_KEYS),
  }
}

interface VideoMeta {
  fileName: string
  fileSize: number
  durationSeconds: number
  videoUrl: string
  snapshotUrl: string
  snapshotWidth: number
  snapshotHeight: number
}

export function videoMetaOf(local: AnyRecord | null): VideoMeta | null {
  const stored = local ? fieldOf(local, 'bvVideoMessageMeta') : null
  const m = isRecord(stored) ? stored : null
  if (!m) return null
  const meta: VideoMeta = {
    fileName: firstText(m, ['fileName', 'name']),
    fileSize: firstNumber(m, ['fileSize', 'size']),
    durationSeconds: firstNumber(m, ['durationSeconds', 'duration', 'second', 'videoSecond']),
    videoUrl: firstText(m, ['videoUrl', 'localVideoUrl', 'url']),
    snapshotUrl: firstText(m, ['snapshotUrl', 'localSnapshotUrl', 'coverUrl']),
    snapshotWidth: firstNumber(m, ['snapshotWidth', 'width']),
    snapshotHeight: firstNumber(m, ['snapshotHeight', 'height']),
  }
  if (!meta.fileName && !meta.videoUrl && !meta.snapshotUrl && !meta.durationSeconds && !meta.fileSize) return null
  return meta
}
