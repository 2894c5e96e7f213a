#!/usr/bin/env node
// Joins PNG frames of one size into an animated PNG: the first frame's header, an animation control
// chunk, and per frame a frame control chunk with its image data (IDAT for the first, fdAT after).
//   node tools/standin-stickers/apng.mjs <out.png> <delay ms> <frame.png>...
import { readFileSync, writeFileSync } from 'node:fs'
import { crc32 } from 'node:zlib'

function chunks(bytes) {
  const list = []
  for (let at = 8; at < bytes.length; ) {
    const length = bytes.readUInt32BE(at)
    const type = bytes.toString('latin1', at + 4, at + 8)
    list.push({ type, data: bytes.subarray(at + 8, at + 8 + length) })
    at += 12 + length
  }
  return list
}

function chunk(type, data) {
  const head = Buffer.alloc(8)
  head.writeUInt32BE(data.length, 0)
  head.write(type, 4, 'latin1')
  const tail = Buffer.alloc(4)
  tail.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])) >>> 0, 0)
  return Buffer.concat([head, data, tail])
}

const [out, delayText, ...files] = process.argv.slice(2)
const delay = Number(delayText)
const frames = files.map((file) => chunks(readFileSync(file)))
const ihdr = frames[0].find((c) => c.type === 'IHDR').data
const width = ihdr.readUInt32BE(0)
const height = ihdr.readUInt32BE(4)
const parts = [Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), chunk('IHDR', ihdr)]
const actl = Buffer.alloc(8)
actl.writeUInt32BE(frames.length, 0)
actl.writeUInt32BE(0, 4)
parts.push(chunk('acTL', actl))
let sequence = 0
frames.forEach((frame, index) => {
  const fctl = Buffer.alloc(26)
  fctl.writeUInt32BE(sequence++, 0)
  fctl.writeUInt32BE(width, 4)
  fctl.writeUInt32BE(height, 8)
  fctl.writeUInt16BE(delay, 20)
  fctl.writeUInt16BE(1000, 22)
  fctl.writeUInt8(1, 24) // dispose to background
  parts.push(chunk('fcTL', fctl))
  for (const c of frame.filter((c) => c.type === 'IDAT')) {
    if (index === 0) parts.push(chunk('IDAT', c.data))
    else {
      const seq = Buffer.alloc(4)
      seq.writeUInt32BE(sequence++, 0)
      parts.push(chunk('fdAT', Buffer.concat([seq, c.data])))
    }
  }
})
parts.push(chunk('IEND', Buffer.alloc(0)))
writeFileSync(out, Buffer.concat(parts))
