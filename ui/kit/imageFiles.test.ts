import { afterEach, describe, expect, it, vi } from 'vitest'
import { compactImageFile, fileSizeMessage } from './imageFiles'

describe('file size notice', () => {
  it.each([
    [0, '0B'],
    [-5, '0B'],
    [512, '512B'],
    [1536, '1.5KB'],
    [6 * 1024 * 1024 + 200 * 1024, '6.2MB'],
    [150 * 1024 * 1024, '150MB'],
    [5 * 1024 ** 4, '5120GB'],
  ])('%i bytes read %s', (bytes, size) => {
    expect(fileSizeMessage('单张图片不能超过 5MB', bytes)).toBe(`单张图片不能超过 5MB，当前 ${size}`)
  })
})

describe('compactImageFile', () => {
  afterEach(() => vi.unstubAllGlobals())

  function stubCanvas(outputSize: number): void {
    vi.stubGlobal('createImageBitmap', vi.fn(async () => ({ width: 10, height: 10, close: () => {} })))
    const context = { fillRect: () => {}, drawImage: () => {}, fillStyle: '' }
    vi.spyOn(document, 'createElement').mockImplementation(
      () => ({ width: 0, height: 0, getContext: () => context, toBlob: (done: (b: Blob) => void) => done(new Blob([new Uint8Array(outputSize)], { type: 'image/jpeg' })) }) as unknown as HTMLElement,
    )
  }

  it.each([
    ['a smaller JPEG replaces a PNG', 'shot.png', 'image/png', 1000, 100, 'shot.jpg'],
    ['a larger result keeps the file', 'shot.png', 'image/png', 100, 1000, 'shot.png'],
    ['a GIF is never redrawn', 'anim.gif', 'image/gif', 1000, 10, 'anim.gif'],
  ])('%s', async (_name, fileName, type, inSize, outSize, expected) => {
    stubCanvas(outSize)
    const file = new File([new Uint8Array(inSize)], fileName, { type })
    const result = await compactImageFile(file)
    expect(result.name).toBe(expected)
    vi.restoreAllMocks()
  })

  it('gives the file back when decoding fails', async () => {
    vi.stubGlobal('createImageBitmap', vi.fn(async () => Promise.reject(new Error('bad image'))))
    const file = new File([new Uint8Array(10)], 'x.jpg', { type: 'image/jpeg' })
    expect(await compactImageFile(file)).toBe(file)
  })
})
