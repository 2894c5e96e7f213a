// Makes the stand-in's gift art: one SVG picture per gift and a short SVGA animation for three of them.
// The animations use vector layers only (ellipses and rectangles), written as the SVGA 2 movie message
// and deflated, so no bitmap or outside art is involved. Run: npx tsx tools/gift-art/generate.ts
import { writeFileSync } from 'node:fs'
import { dirname, join } from 'node:path'
import { fileURLToPath } from 'node:url'
import { deflateSync } from 'node:zlib'

const OUT = join(dirname(fileURLToPath(import.meta.url)), '..', '..', 'standin', 'fixtures', 'gifts')

// ---- A minimal protobuf writer: varints, 32-bit floats, length-delimited fields ----

type Field = [number, 'varint', number] | [number, 'float', number] | [number, 'bytes', Uint8Array] | [number, 'string', string]

function varint(value: number): number[] {
  const out: number[] = []
  let v = value >>> 0
  while (v > 0x7f) {
    out.push((v & 0x7f) | 0x80)
    v >>>= 7
  }
  out.push(v)
  return out
}

function message(fields: Field[]): Uint8Array {
  const parts: number[] = []
  for (const [no, kind, value] of fields) {
    if (kind === 'varint') parts.push(...varint((no << 3) | 0), ...varint(value))
    else if (kind === 'float') {
      const buffer = new DataView(new ArrayBuffer(4))
      buffer.setFloat32(0, value, true)
      parts.push(...varint((no << 3) | 5), ...new Uint8Array(buffer.buffer))
    } else {
      const bytes = kind === 'string' ? new TextEncoder().encode(value) : value
      parts.push(...varint((no << 3) | 2), ...varint(bytes.length), ...bytes)
    }
  }
  return Uint8Array.from(parts)
}

const rgba = (r: number, g: number, b: number, a = 1) => message([[1, 'float', r / 255], [2, 'float', g / 255], [3, 'float', b / 255], [4, 'float', a]])

interface Blob2D {
  colour: [number, number, number]
  /** Position and size of the ellipse per frame, from the frame index 0..frames-1. */
  at(frame: number): { x: number; y: number; r: number; alpha: number }
}

function svga(size: number, fps: number, frames: number, blobs: Blob2D[]): Buffer {
  const sprites = blobs.map((blob, index) => {
    const frameMessages: Field[] = []
    for (let f = 0; f < frames; f += 1) {
      const { x, y, r, alpha } = blob.at(f)
      const ellipse = message([[1, 'float', x], [2, 'float', y], [3, 'float', r], [4, 'float', r]])
      const style = message([[1, 'bytes', rgba(...blob.colour)]])
      const shape = message([[1, 'varint', 2], [4, 'bytes', ellipse], [10, 'bytes', style]])
      const layout = message([[1, 'float', 0], [2, 'float', 0], [3, 'float', size], [4, 'float', size]])
      const transform = message([[1, 'float', 1], [2, 'float', 0], [3, 'float', 0], [4, 'float', 1], [5, 'float', 0], [6, 'float', 0]])
      frameMessages.push([2, 'bytes', message([[1, 'float', alpha], [2, 'bytes', layout], [3, 'bytes', transform], [5, 'bytes', shape]])])
    }
    return message([[1, 'string', `blob${index}.vector`], ...frameMessages])
  })
  const params = message([[1, 'float', size], [2, 'float', size], [3, 'varint', fps], [4, 'varint', frames]])
  const movie = message([[1, 'string', '2.0.0'], [2, 'bytes', params], ...sprites.map((sprite): Field => [4, 'bytes', sprite])])
  return deflateSync(movie)
}

const ring = (count: number, colour: [number, number, number], radius: number, size: number, frames: number): Blob2D[] =>
  Array.from({ length: count }, (_, i) => ({
    colour,
    at(frame: number) {
      const t = frame / (frames - 1)
      const angle = (i / count) * Math.PI * 2 + t * Math.PI
      const spread = radius * (0.3 + 0.7 * t)
      return { x: size / 2 + Math.cos(angle) * spread, y: size / 2 + Math.sin(angle) * spread, r: size * 0.04 * (1.4 - t), alpha: 1 - t * 0.8 }
    },
  }))

const core = (colour: [number, number, number], size: number, frames: number): Blob2D => ({
  colour,
  at(frame: number) {
    const t = frame / (frames - 1)
    return { x: size / 2, y: size / 2, r: size * (0.12 + 0.1 * Math.sin(t * Math.PI)), alpha: 1 }
  },
})

const ANIMATIONS: Record<string, Buffer> = {
  // 48 frames at 24 fps: two seconds each.
  'star.svga': svga(300, 24, 48, [core([255, 214, 79], 300, 48), ...ring(8, [255, 241, 118], 120, 300, 48)]),
  'heart.svga': svga(300, 24, 48, [core([236, 72, 153], 300, 48), ...ring(6, [255, 128, 171], 110, 300, 48)]),
  'rocket.svga': svga(300, 24, 48, [
    {
      colour: [96, 125, 139],
      at: (frame) => ({ x: 150, y: 260 - frame * 4.5, r: 26, alpha: 1 }),
    },
    ...ring(10, [255, 152, 0], 100, 300, 48),
  ]),
}

// ---- Pictures ----

const picture = (body: string) => `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 120 120" width="120" height="120">${body}</svg>\n`

const PICTURES: Record<string, string> = {
  'rose.svg': picture('<path d="M60 112V62" stroke="#2e7d32" stroke-width="6"/><path d="M60 86c-14-4-22-12-24-22 12 0 20 6 24 22z" fill="#43a047"/><circle cx="60" cy="44" r="26" fill="#e53935"/><path d="M48 40c6-10 18-10 24 0-6 6-18 6-24 0z" fill="#ef9a9a"/>'),
  'cola.svg': picture('<rect x="38" y="22" width="44" height="84" rx="10" fill="#c62828"/><rect x="38" y="50" width="44" height="24" fill="#fff"/><path d="M46 62h28" stroke="#c62828" stroke-width="5" stroke-linecap="round"/><rect x="48" y="14" width="24" height="10" rx="3" fill="#9e9e9e"/>'),
  'star.svg': picture('<path d="M60 10l14 32 34 3-26 22 8 34-30-18-30 18 8-34-26-22 34-3z" fill="#ffca28" stroke="#f57f17" stroke-width="4" stroke-linejoin="round"/>'),
  'heart.svg': picture('<path d="M60 104C26 80 12 62 12 42c0-16 12-28 27-28 9 0 16 4 21 12 5-8 12-12 21-12 15 0 27 12 27 28 0 20-14 38-48 62z" fill="#ec407a"/><circle cx="40" cy="40" r="8" fill="#f8bbd0"/>'),
  'crown.svg': picture('<path d="M16 90l8-56 22 24 14-34 14 34 22-24 8 56z" fill="#ffc107" stroke="#ff8f00" stroke-width="4" stroke-linejoin="round"/><rect x="16" y="90" width="88" height="14" rx="4" fill="#ff8f00"/><circle cx="60" cy="70" r="7" fill="#e53935"/>'),
  'rocket.svg': picture('<path d="M60 8c18 14 26 36 24 62H36c-2-26 6-48 24-62z" fill="#eceff1" stroke="#607d8b" stroke-width="4"/><circle cx="60" cy="44" r="10" fill="#42a5f5"/><path d="M36 70l-14 20 18-4zM84 70l14 20-18-4z" fill="#ef5350"/><path d="M48 72c0 18 6 30 12 38 6-8 12-20 12-38z" fill="#ff9800"/>'),
  'proof-start.svg': picture('<rect width="120" height="120" fill="#263238"/><rect x="12" y="16" width="96" height="60" rx="6" fill="#37474f"/><path d="M52 34l22 12-22 12z" fill="#80cbc4"/><text x="60" y="100" font-size="14" text-anchor="middle" fill="#b0bec5" font-family="sans-serif">START</text>'),
  'proof-finish.svg': picture('<rect width="120" height="120" fill="#1b5e20"/><path d="M34 62l18 18 36-40" fill="none" stroke="#c8e6c9" stroke-width="10" stroke-linecap="round" stroke-linejoin="round"/><text x="60" y="106" font-size="14" text-anchor="middle" fill="#c8e6c9" font-family="sans-serif">DONE</text>'),
}

for (const [name, text] of Object.entries(PICTURES)) writeFileSync(join(OUT, name), text)
for (const [name, bytes] of Object.entries(ANIMATIONS)) writeFileSync(join(OUT, name), bytes)
console.log(`gift art: ${Object.keys(PICTURES).length} pictures, ${Object.keys(ANIMATIONS).length} animations in ${OUT}`)
