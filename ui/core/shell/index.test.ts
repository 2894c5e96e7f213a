import { afterEach, describe, expect, it } from 'vitest'
import { installFakeBridge, uninstallFakeBridge } from './fake'
import { base64ToBytes, bytesToBase64, fs } from './index'

afterEach(() => uninstallFakeBridge())

describe('file bytes over the bridge', () => {
  const every = Uint8Array.from({ length: 256 }, (_, i) => i)
  const large = Uint8Array.from({ length: 40_003 }, (_, i) => (i * 7) % 256)

  it.each([
    ['no bytes', new Uint8Array(), ''],
    ['one byte', Uint8Array.of(0xff), '/w=='],
    ['two bytes', Uint8Array.of(0, 0xff), 'AP8='],
    ['three bytes', Uint8Array.of(0, 0xff, 0x41), 'AP9B'],
  ])('writes %s as Base64 text', (_name, bytes, text) => {
    expect(bytesToBase64(bytes)).toBe(text)
    expect(base64ToBytes(text)).toEqual(bytes)
  })

  it.each([
    ['every byte value', every],
    ['a buffer larger than one conversion step', large],
  ])('reads back %s unchanged', (_name, bytes) => {
    const back = base64ToBytes(bytesToBase64(bytes))
    expect(back.length).toBe(bytes.length)
    expect(back.every((b, i) => b === bytes[i])).toBe(true)
  })

  it('reads a file from the Base64 text the host answers and writes one as Base64 text', async () => {
    const bridge = installFakeBridge()
    bridge.handle('plugin:fs|read_file', () => 'iVBORwAB/w==')
    expect(await fs.readFile('/cache/emoji/42.png')).toEqual(Uint8Array.of(0x89, 0x50, 0x4e, 0x47, 0, 1, 0xff))
    await fs.writeFile('/cache/f.bin', Uint8Array.of(0, 0xff, 0x41))
    expect(bridge.callsOf('plugin:fs|write_file')[0].args).toEqual({ path: '/cache/f.bin', data: 'AP9B' })
  })
})
