// Pictures the chat world's seed serves: avatars and message images drawn here in code, so that the
// demo data carries no picture from elsewhere. PNGs are written by hand (zlib for the pixel data).
import { deflateSync } from 'node:zlib'

const CRC_TABLE = (() => {
  const table = new Uint32Array(256)
  for (let n = 0; n < 256; n += 1) {
    let c = n
    for (let k = 0; k < 8; k += 1) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1
    table[n] = c >>> 0
  }
  return table
})()

function crc32(bytes: Uint8Array): number {
  let c = 0xffffffff
  for (const b of bytes) c = CRC_TABLE[(c ^ b) & 0xff] ^ (c >>> 8)
  return (c ^ 0xffffffff) >>> 0
}

function chunk(type: string, data: Uint8Array): Buffer {
  const head = Buffer.alloc(8)
  head.writeUInt32BE(data.length, 0)
  head.write(type, 4, 'ascii')
  const body = Buffer.concat([head.subarray(4), Buffer.from(data)])
  const tail = Buffer.alloc(4)
  tail.writeUInt32BE(crc32(body), 0)
  return Buffer.concat([head.subarray(0, 4), body, tail])
}

export type Rgb = [number, number, number]

/** An RGB PNG of `width` × `height` whose pixels `paint` decides. */
export function makePng(width: number, height: number, paint: (x: number, y: number) => Rgb): Uint8Array {
  const row = width * 3 + 1
  const raw = Buffer.alloc(row * height)
  for (let y = 0; y < height; y += 1) {
    raw[y * row] = 0
    for (let x = 0; x < width; x += 1) {
      const [r, g, b] = paint(x, y)
      const at = y * row + 1 + x * 3
      raw[at] = r
      raw[at + 1] = g
      raw[at + 2] = b
    }
  }
  const header = Buffer.alloc(13)
  header.writeUInt32BE(width, 0)
  header.writeUInt32BE(height, 4)
  header[8] = 8 // bit depth
  header[9] = 2 // colour type: RGB
  const signature = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a])
  return new Uint8Array(Buffer.concat([signature, chunk('IHDR', header), chunk('IDAT', deflateSync(raw)), chunk('IEND', new Uint8Array(0))]))
}

function mix(a: Rgb, b: Rgb, t: number): Rgb {
  return [0, 1, 2].map((i) => Math.round(a[i] + (b[i] - a[i]) * t)) as Rgb
}

// The seed draws the same pictures at every reset: drawn once per process.
const drawn = new Map<string, Uint8Array>()

function once(key: string, draw: () => Uint8Array): Uint8Array {
  let bytes = drawn.get(key)
  if (!bytes) {
    bytes = draw()
    drawn.set(key, bytes)
  }
  return bytes
}

/** A landscape of soft bands: sky, hills and a sun, in the given colours. */
export function sceneryPng(width: number, height: number, sky: Rgb, ground: Rgb): Uint8Array {
  return once(`scenery:${width}:${height}:${sky.join()}:${ground.join()}`, () => drawScenery(width, height, sky, ground))
}

function drawScenery(width: number, height: number, sky: Rgb, ground: Rgb): Uint8Array {
  const sunX = width * 0.72
  const sunY = height * 0.3
  const sunR = Math.min(width, height) * 0.12
  return makePng(width, height, (x, y) => {
    const hill = height * (0.62 + 0.08 * Math.sin((x / width) * Math.PI * 2.4))
    if (y > hill) return mix(ground, [20, 40, 30], (y - hill) / (height - hill + 1))
    if ((x - sunX) ** 2 + (y - sunY) ** 2 < sunR ** 2) return [255, 214, 120]
    return mix(sky, [255, 255, 255], y / height / 1.6)
  })
}

/** A round avatar: a coloured disc with one character, as SVG. */
export function avatarSvg(character: string, background: string): Uint8Array {
  const text = [...character][0] ?? '?'
  const escaped = text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;')
  const svg =
    '<svg xmlns="http://www.w3.org/2000/svg" width="128" height="128" viewBox="0 0 128 128">' +
    `<circle cx="64" cy="64" r="64" fill="${background}"/>` +
    '<text x="64" y="64" dy="0.35em" text-anchor="middle" font-family="Noto Sans CJK SC, Noto Sans, sans-serif" ' +
    `font-size="60" fill="#ffffff">${escaped}</text></svg>`
  return new TextEncoder().encode(svg)
}
