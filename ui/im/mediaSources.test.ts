import { afterEach, describe, expect, it, vi } from 'vitest'
import {
  imageSourceFromFile,
  isSendableImageFile,
  isVideoMessageFile,
  MAX_FILE_SIZE_BYTES,
  normalizeFileName,
  pickFileMessageSource,
  prepareFileMessageAsset,
  validatePickedFile,
} from './mediaSources'
import { bytesToBase64 } from '@/core/shell'
import { installFakeBridge, uninstallFakeBridge } from '@/core/shell/fake'
import { pickImageMessageSource } from './mediaSources'
import { hasTrackedObjectUrls, releaseUnreferencedObjectUrls, resetTrackedObjectUrlsForTests, trackObjectUrl } from './objectUrls'

afterEach(() => {
  vi.useRealTimers()
  resetTrackedObjectUrlsForTests()
  document.body.innerHTML = ''
})

const sized = (size: number) => ({ size }) as Blob
const named = (name: string, type = '') => new File([new Uint8Array(3)], name, { type })

describe('picked file checks', () => {
  it.each([
    [0, '文件为空，无法发送'],
    [MAX_FILE_SIZE_BYTES, null],
    [MAX_FILE_SIZE_BYTES + 1, '文件超过 100MB，暂不支持发送'],
  ])('a file of %i bytes', (size, error) => {
    if (error) expect(() => validatePickedFile(sized(size))).toThrow(error)
    else expect(() => validatePickedFile(sized(size))).not.toThrow()
  })

  it.each([
    ['clip.mp4', '', true],
    ['clip.MOV', '', true],
    ['clip.webm', 'video/webm', false],
    ['clip', 'video/quicktime', true],
    ['clip', 'video/webm', false],
  ])('%s (%s) is a video message: %s', (name, type, expected) => {
    expect(isVideoMessageFile(named(name, type))).toBe(expected)
  })

  it.each([
    ['a.png', '', true],
    ['a.heic', 'image/heic', false],
    ['blob', 'image/gif', true],
    ['a.txt', 'text/plain', false],
  ])('%s (%s) is a sendable image: %s', (name, type, expected) => {
    expect(isSendableImageFile(named(name, type))).toBe(expected)
  })
})

describe('names', () => {
  it('names a pasted image without a useful name after the time and its place', () => {
    vi.useFakeTimers({ now: 1_700_000_000_000 })
    expect(imageSourceFromFile(named('image.png', 'image/png')).file.name).toBe('paste-1700000000000-1.png')
    expect(imageSourceFromFile(named('', 'image/jpeg'), 2).file.name).toBe('paste-1700000000000-3.jpg')
    expect(imageSourceFromFile(named('截图.webp', 'image/webp')).file.name).toBe('截图.webp')
  })

  it('replaces separators and control characters', () => {
    expect(normalizeFileName(' a/b\\c:d*e?f"g<h>i|j\u0007.txt ', () => 'x')).toBe('a_b_c_d_e_f_g_h_i_j_.txt')
    expect(prepareFileMessageAsset({ file: named('notes.txt') })).toMatchObject({ fileName: 'notes.txt', mimeType: 'text/plain', extension: 'txt' })
  })
})

describe('object URLs', () => {
  it('keeps an unreferenced URL until it is 120 s old', () => {
    const revoke = vi.spyOn(URL, 'revokeObjectURL').mockImplementation(() => {})
    trackObjectUrl('blob:a', 0)
    trackObjectUrl('blob:b', 0)
    expect(releaseUnreferencedObjectUrls(new Set(), 119_000)).toBe(0)
    expect(releaseUnreferencedObjectUrls(new Set(['blob:b']), 120_000)).toBe(1)
    expect(revoke).toHaveBeenCalledWith('blob:a')
    expect(hasTrackedObjectUrls()).toBe(true)
    expect(releaseUnreferencedObjectUrls(new Set(), 500_000)).toBe(1)
    expect(hasTrackedObjectUrls()).toBe(false)
  })
})

describe('browser picking', () => {
  it('answers null and removes the input when the chooser is closed without a choice', async () => {
    vi.spyOn(HTMLInputElement.prototype, 'click').mockImplementation(() => {})
    const picked = pickFileMessageSource()
    const input = document.querySelector('input[type=file]') as HTMLInputElement
    expect(input).toBeTruthy()
    input.dispatchEvent(new Event('cancel'))
    expect(await picked).toBeNull()
    expect(document.querySelector('input[type=file]')).toBeNull()
  })

  it('keeps the input of a chosen file until the source is disposed', async () => {
    vi.spyOn(HTMLInputElement.prototype, 'click').mockImplementation(() => {})
    const picked = pickFileMessageSource()
    const input = document.querySelector('input[type=file]') as HTMLInputElement
    Object.defineProperty(input, 'files', { value: [named('a.txt', 'text/plain')] })
    input.dispatchEvent(new Event('change'))
    const source = await picked
    expect(source?.inputElement).toBe(input)
    source?.dispose()
    expect(document.querySelector('input[type=file]')).toBeNull()
  })
})

describe('desktop picking', () => {
  afterEach(() => uninstallFakeBridge())

  it('opens the shell dialog with the image filter and reads the chosen file', async () => {
    const bridge = installFakeBridge()
    bridge.handle('plugin:dialog|open', () => ['/home/u/图片/截图.png'])
    bridge.handle('plugin:fs|read_file', () => bytesToBase64(new Uint8Array([1, 2, 3])))
    const source = await pickImageMessageSource()
    expect(bridge.callsOf('plugin:dialog|open')[0]!.args).toEqual({
      options: { directory: false, multiple: false, filters: [{ name: 'Image', extensions: ['png', 'jpg', 'jpeg', 'webp', 'gif', 'bmp'] }] },
    })
    expect(source).toMatchObject({ sourcePath: '/home/u/图片/截图.png', inputElement: null })
    expect(source?.file).toMatchObject({ name: '截图.png', type: 'image/png', size: 3 })
  })

  it.each([
    ['a closed dialog', null, null],
    ['a file of another kind', '/tmp/notes.txt', '请选择图片文件'],
  ])('answers %s', async (_n, answer, error) => {
    const bridge = installFakeBridge()
    bridge.handle('plugin:dialog|open', () => answer)
    const picked = pickImageMessageSource()
    if (error) await expect(picked).rejects.toThrow(error)
    else expect(await picked).toBeNull()
    expect(bridge.callsOf('plugin:fs|read_file')).toHaveLength(0)
  })
})
