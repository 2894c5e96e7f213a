// @vitest-environment node
// The media files as a file host serves them: ranges answered with 206 and their headers readable across
// origins, made-up files of any length, a body that breaks off, a movie box far behind the media data.
import { afterAll, beforeAll, describe, expect, it } from 'vitest'
import { startStandin, type Standin } from './app'
import { patternByte } from './routes/media'

let standin: Standin
const file = (path: string) => `${standin.url}/standin-files/media/${path}`

beforeAll(async () => {
  standin = await startStandin({ port: 0, quiet: true })
})
afterAll(async () => {
  await standin.close()
})

describe('media files', () => {
  it('answers a range with 206 and lets a page read its headers', async () => {
    const response = await fetch(file('h265.mp4'), { headers: { Range: 'bytes=0-4095', Origin: 'http://127.0.0.1:5173' } })
    expect(response.status).toBe(206)
    expect(response.headers.get('content-range')).toMatch(/^bytes 0-4095\/\d+$/)
    expect(response.headers.get('access-control-expose-headers')).toContain('Content-Range')
    expect((await response.arrayBuffer()).byteLength).toBe(4096)
  })

  it.each([
    ['sized/10/a.bin', 'bytes=3-5', 206, [3, 4, 5].map(patternByte)],
    ['empty.bin', '', 200, []],
  ])('serves %s %s', async (path, range, status, bytes) => {
    const response = await fetch(file(path), { headers: range ? { Range: range } : {} })
    expect(response.status).toBe(status)
    expect(Array.from(new Uint8Array(await response.arrayBuffer()))).toEqual(bytes)
  })

  it.each(['gone/x.pdf', 'nothing.mp4', 'sized/abc/x.bin'])('answers 404 for %s', async (path) => {
    expect((await fetch(file(path))).status).toBe(404)
  })

  it('breaks a short file off before its announced length', async () => {
    const response = await fetch(file('short/100000/a.bin'))
    expect(response.headers.get('content-length')).toBe('100000')
    await expect(response.arrayBuffer()).rejects.toThrow()
  })

  it('puts the movie box after a large media box and ignores ranges where asked', async () => {
    const head = new Uint8Array(await (await fetch(file(`padded-hevc/${50 * 1024 * 1024}/v.mp4`), { headers: { Range: 'bytes=0-63' } })).arrayBuffer())
    const type = (at: number) => String.fromCharCode(...head.subarray(at, at + 4))
    const ftypSize = new DataView(head.buffer).getUint32(0)
    expect([type(4), type(ftypSize + 4)]).toEqual(['ftyp', 'mdat'])
    const whole = await fetch(file('norange/1000/a.bin'), { headers: { Range: 'bytes=10-20' } })
    expect(whole.status).toBe(200)
    expect((await whole.arrayBuffer()).byteLength).toBe(1000)
  })
})
