// Media files for chat: the pictures and videos made by tools/media-fixtures.sh, and files made up on the
// fly (a sized file of any length, one whose body ends before its announced length, an MP4 whose movie
// box sits after a large media box). Every file answers ranges with 206, as a file host does, and allows
// the page to read the range headers across origins. Unknown paths are 404.
import { readFileSync } from 'node:fs'
import type { IncomingMessage, ServerResponse } from 'node:http'
import { dirname, join } from 'node:path'
import { fileURLToPath } from 'node:url'
import type { StandinApi } from '../api'
import { TYPES } from '../chat/constants'
import type { ChatWorld } from '../chat/world'
import type { Quote } from './orderQuotes'

export const MEDIA_FILE_PREFIX = '/standin-files/media/'
const FIXTURES = join(dirname(fileURLToPath(import.meta.url)), '..', 'fixtures', 'media')
const CHUNK = 256 * 1024

const CONTENT_TYPES: Record<string, string> = { jpg: 'image/jpeg', mp4: 'video/mp4', bin: 'application/octet-stream', zip: 'application/zip', pdf: 'application/pdf', txt: 'text/plain' }

function typeOf(name: string): string {
  return CONTENT_TYPES[name.split('.').pop()?.toLowerCase() ?? ''] ?? 'application/octet-stream'
}

/** A file known by its length and a reader of any part of it, so large files need no memory. */
export interface VirtualFile {
  size: number
  contentType: string
  read(start: number, end: number): Buffer
  /** Bytes actually sent of the whole: a short file stops early, breaking its announced length. */
  sendLimit?: number
  ignoresRange?: boolean
}

/** The byte at `offset` of a made-up file: a fixed pattern, so every read of it is the same. */
export function patternByte(offset: number): number {
  return (offset * 31 + 7) & 0xff
}

function patternFile(size: number, contentType: string): VirtualFile {
  return {
    size,
    contentType,
    read(start, end) {
      const out = Buffer.allocUnsafe(end - start)
      for (let i = 0; i < out.length; i++) out[i] = patternByte(start + i)
      return out
    },
  }
}

const fixtureCache = new Map<string, Buffer>()
function fixture(name: string): Buffer | null {
  if (!/^[a-z0-9-]+\.(jpg|mp4)$/.test(name)) return null
  let bytes = fixtureCache.get(name)
  if (!bytes) {
    try {
      bytes = readFileSync(join(FIXTURES, name))
    } catch {
      return null
    }
    fixtureCache.set(name, bytes)
  }
  return bytes
}

function bufferFile(bytes: Buffer, contentType: string): VirtualFile {
  return { size: bytes.length, contentType, read: (start, end) => bytes.subarray(start, end) }
}

/** ftyp, then a media box of `padding` bytes, then the H.265 fixture's movie box. */
function paddedHevc(padding: number): VirtualFile | null {
  const source = fixture('h265.mp4')
  if (!source) return null
  let at = 0
  let ftyp: Buffer | null = null
  let moov: Buffer | null = null
  while (at + 8 <= source.length) {
    const size = source.readUInt32BE(at)
    const type = source.toString('latin1', at + 4, at + 8)
    if (size < 8) break
    if (type === 'ftyp') ftyp = source.subarray(at, at + size)
    if (type === 'moov') moov = source.subarray(at, at + size)
    at += size
  }
  if (!ftyp || !moov) return null
  const mdatHeader = Buffer.alloc(8)
  mdatHeader.writeUInt32BE(padding + 8, 0)
  mdatHeader.write('mdat', 4, 'latin1')
  const head = Buffer.concat([ftyp, mdatHeader])
  const tailStart = head.length + padding
  const size = tailStart + moov.length
  const movie = moov
  return {
    size,
    contentType: 'video/mp4',
    read(start, end) {
      const out = Buffer.alloc(end - start)
      for (let i = start; i < end; ) {
        if (i < head.length) {
          const n = Math.min(end, head.length) - i
          head.copy(out, i - start, i, i + n)
          i += n
        } else if (i < tailStart) {
          const n = Math.min(end, tailStart) - i
          out.fill(0, i - start, i - start + n)
          i += n
        } else {
          const n = end - i
          movie.copy(out, i - start, i - tailStart, i - tailStart + n)
          i += n
        }
      }
      return out
    },
  }
}

const MAX_MADE_UP = 2 * 1024 * 1024 * 1024

/** The file at a path below the prefix, or null. */
export function mediaFile(rest: string): VirtualFile | null {
  const parts = rest.split('/').map((part) => decodeURIComponent(part))
  if (parts.length === 1) {
    const bytes = fixture(parts[0])
    if (bytes) return bufferFile(bytes, typeOf(parts[0]))
    if (parts[0] === 'empty.bin') return bufferFile(Buffer.alloc(0), 'application/octet-stream')
    return null
  }
  const [kind, value, name = 'file.bin'] = parts
  const size = Number(value)
  if (!Number.isSafeInteger(size) || size < 0 || size > MAX_MADE_UP) return null
  switch (kind) {
    case 'sized':
      return patternFile(size, typeOf(name))
    case 'short':
      return { ...patternFile(size, typeOf(name)), sendLimit: Math.floor(size / 2) }
    case 'padded-hevc':
      return paddedHevc(size)
    case 'norange': {
      const file = name === 'h265.mp4' ? paddedHevc(size) : patternFile(size, typeOf(name))
      return file ? { ...file, ignoresRange: true } : null
    }
    default:
      return null
  }
}

/** The byte range a Range header asks for, inclusive, or null to send the whole file. */
export function parseRange(header: string | undefined, size: number): { start: number; end: number } | 'unsatisfiable' | null {
  if (!header) return null
  const match = /^bytes=(\d*)-(\d*)$/.exec(header.trim())
  if (!match || (!match[1] && !match[2])) return null
  let start: number
  let end: number
  if (!match[1]) {
    const suffix = Number(match[2])
    start = Math.max(0, size - suffix)
    end = size - 1
  } else {
    start = Number(match[1])
    end = match[2] ? Math.min(Number(match[2]), size - 1) : size - 1
  }
  if (start >= size || end < start) return 'unsatisfiable'
  return { start, end }
}

/** Counts the requests per path, for the probe's benchmark and journeys. */
export const mediaRequests = new Map<string, string[]>()

function serve(request: IncomingMessage, response: ServerResponse, file: VirtualFile, path: string): void {
  const origin = request.headers.origin
  const headers: Record<string, string> = {
    'Content-Type': file.contentType,
    'Accept-Ranges': file.ignoresRange ? 'none' : 'bytes',
    'Cache-Control': 'no-store',
    'Access-Control-Allow-Origin': typeof origin === 'string' && origin ? origin : '*',
    'Access-Control-Allow-Headers': 'Range',
    'Access-Control-Expose-Headers': 'Content-Range, Content-Length, Accept-Ranges',
    Vary: 'Origin',
  }
  const rangeHeader = typeof request.headers.range === 'string' ? request.headers.range : undefined
  const list = mediaRequests.get(path) ?? []
  list.push(rangeHeader ?? '')
  mediaRequests.set(path, list)
  const range = file.ignoresRange ? null : parseRange(rangeHeader, file.size)
  if (range === 'unsatisfiable') {
    response.writeHead(416, { ...headers, 'Content-Range': `bytes */${file.size}` })
    response.end()
    return
  }
  const start = range ? range.start : 0
  const end = range ? range.end + 1 : file.size
  response.writeHead(range ? 206 : 200, { ...headers, 'Content-Length': String(end - start), ...(range ? { 'Content-Range': `bytes ${range.start}-${range.end}/${file.size}` } : {}) })
  if (request.method === 'HEAD' || end === start) {
    response.end()
    return
  }
  const stopAt = file.sendLimit !== undefined ? Math.min(end, Math.max(start, file.sendLimit)) : end
  let at = start
  const pump = () => {
    while (at < stopAt) {
      const next = Math.min(stopAt, at + CHUNK)
      const more = response.write(file.read(at, next))
      at = next
      if (!more) {
        response.once('drain', pump)
        return
      }
    }
    // A short file breaks the connection before its announced length, as a failing server would.
    if (stopAt < end) response.destroy()
    else response.end()
  }
  response.on('close', () => response.removeAllListeners('drain'))
  pump()
}

export function register(api: StandinApi): void {
  api.state.onReset('media', () => mediaRequests.clear())
  api.raw((request, response) => {
    const path = (request.url ?? '').split('?')[0]
    if (!path.startsWith(MEDIA_FILE_PREFIX) || (request.method !== 'GET' && request.method !== 'HEAD')) return false
    const file = mediaFile(path.slice(MEDIA_FILE_PREFIX.length))
    if (!file) {
      response.writeHead(404, { 'Content-Type': 'text/plain', 'Access-Control-Allow-Origin': '*' })
      response.end('not found')
      return true
    }
    serve(request, response, file, path)
    return true
  })
  /**
   * {issuer, peer, quoteIds}: unpaid quotes with those ids issued by `issuer` to `peer`, each sent into
   * their chat as a quote card (the issuer's own messages, a minute apart, the newest last).
   */
  api.control('media-quote-cards', (body) => {
    const issuer = String(body.issuer ?? '')
    const peer = String(body.peer ?? '')
    const ids = Array.isArray(body.quoteIds) ? body.quoteIds.map(String) : []
    const area = api.state.areas.get('orderQuotes') as { quotes: Quote[] } | undefined
    const world = api.state.services.get('chatWorld') as ChatWorld | undefined
    if (!area || !world || !issuer || !peer) throw new Error('quotes or chat world missing')
    world.ensureSeeded()
    const now = Date.now()
    ids.forEach((id, index) => {
      const quoteNo = `QT2026121600${String(index + 1).padStart(4, '0')}`
      area.quotes.push({
        id, quoteNo, orderSource: 'PROVIDER_CUSTOM', issuerType: 'PROVIDER', quoteKind: 'CUSTOM', status: 'SENT', issuerUserId: issuer, buyerUserId: peer,
        gameId: 'g1', serviceType: 'COACHING', zoneId: null, requirementText: '', title: `上分陪练 ${index + 1} 小时`, description: '', serviceSpec: '',
        packageTemplateId: null, authorizationId: null, amountCents: 8800 + index * 100, csAcceptedTime: null, sentTime: new Date(now).toISOString(),
        expireTime: new Date(now + 86_400_000).toISOString(), createTime: new Date(now).toISOString(), orderId: null, orderNo: null, endReason: '', version: 1,
        parentQuoteId: null, csPreference: 'RETURN',
      })
      const amount = `${Math.floor((8800 + index * 100) / 100)}.00`
      const data = { quoteId: id, quoteNo, orderSource: 'PROVIDER_CUSTOM', issuerType: 'PROVIDER', quoteKind: 'CUSTOM', status: 'SENT', title: `上分陪练 ${index + 1} 小时`, content: `¥${amount}`, amount }
      world.addHistory({ from: issuer, to: peer, timeMs: now - (ids.length - index) * 60_000, type: TYPES.MSG_CUSTOM, payload: { data: JSON.stringify({ type: 'bv_order_quote', ver: 1, data }), description: '[报价单]', extension: 'bv_order_quote' } })
    })
    return ids.length
  })

  /** The files the page uploaded to the chat world: name, type and the first four bytes as text. */
  api.control('media-voice-uploads', () => {
    const world = api.state.services.get('chatWorld') as ChatWorld | undefined
    return (world?.listFiles() ?? []).filter((file) => /^voice-/.test(file.name)).map((file) => ({ name: file.name, type: file.contentType, head: String.fromCharCode(...file.bytes.subarray(0, 4)) }))
  })

  /** The Range headers each media path was asked with since the last reset ("" for none). */
  api.control('media-requests', (body) => {
    const path = String(body.path ?? '')
    return path ? (mediaRequests.get(path) ?? []) : Object.fromEntries(mediaRequests)
  })
}
