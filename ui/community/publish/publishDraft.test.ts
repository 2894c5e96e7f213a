import { describe, expect, it, vi } from 'vitest'
import { canPublish, draftMedia, publishBody, publishHint, takePictures, uploadDraftMedia, videoRefusal, type DraftMedia } from './publishDraft'
import { enterShortcutText } from '@/core/platform'

const file = (name: string, size = 10, type = 'image/png') => new File([new Uint8Array(size)], name, { type })
const ready = (item: DraftMedia) => ({ ...item, processing: false })
const picture = (name = 'a.png', size = 10) => ready(draftMedia(file(name, size), false, ''))
const video = () => ready(draftMedia(file('v.mp4', 10, 'video/mp4'), true, ''))

describe('intake', () => {
  it('takes 9 of 12 pictures, and none after a video', () => {
    const twelve = Array.from({ length: 12 }, (_, i) => file(`${i}.png`))
    expect(takePictures([], twelve).files).toHaveLength(9)
    expect(takePictures([picture(), picture()], twelve).files).toHaveLength(7)
    expect(takePictures([video()], twelve)).toEqual({ files: [], refusal: '视频与图片不能同时发布' })
    expect(takePictures(Array.from({ length: 9 }, () => picture()), twelve).refusal).toBe('最多选择 9 张图片')
  })

  it('refuses a video beside pictures or a second video', () => {
    expect(videoRefusal([picture()])).toBe('视频与图片不能同时发布')
    expect(videoRefusal([video()])).toBe('只能发布 1 个视频')
    expect(videoRefusal([])).toBe('')
  })
})

describe('hints', () => {
  const base = { restricted: false, publishing: false, gameId: 'g', text: 'hi', media: [] as DraftMedia[] }
  it.each([
    ['restricted first', { ...base, restricted: true, gameId: '' }, '当前被限制发布动态'],
    ['no game', { ...base, gameId: '' }, '请先选择游戏'],
    ['processing', { ...base, media: [{ ...picture(), processing: true }] }, '正在处理图片，完成后即可发布'],
    ['ready', base, ''],
  ])('%s', (_name, state, hint) => {
    expect(publishHint(state)).toBe(hint)
  })

  it('needs text or media besides a game', () => {
    expect(canPublish({ ...base, text: '  ' })).toBe(false)
    expect(canPublish({ ...base, text: '', media: [picture()] })).toBe(true)
  })

  it.each([
    ['Linux x86_64', 'Ctrl Enter 发布'],
    ['MacIntel', '⌘ Enter 发布'],
  ])('the shortcut on %s reads %s', (platform, text) => {
    expect(enterShortcutText('发布', platform)).toBe(text)
  })
})

describe('uploads', () => {
  it('stop at the second failing item and a retry uploads only that one', async () => {
    const media = [picture('a.png'), picture('b.png')]
    let fail = true
    const upload = vi.fn(async (f: File, progress: (n: number) => void) => {
      progress(0.5)
      if (f.name === 'b.png' && fail) throw new Error('存储服务繁忙')
      return { ossId: `oss-${f.name}` }
    })
    expect(await uploadDraftMedia(media, upload)).toBe('第 2 个媒体上传失败：存储服务繁忙')
    expect(media.map((item) => item.ossId)).toEqual(['oss-a.png', ''])
    expect(media[1].error).toBe('存储服务繁忙')
    fail = false
    upload.mockClear()
    const steps: number[] = []
    expect(await uploadDraftMedia(media, upload, (n) => steps.push(n))).toBe('')
    expect(upload.mock.calls.map(([f]) => f.name)).toEqual(['b.png'])
    expect(steps).toEqual([1, 2])
    expect(publishBody({ restricted: false, publishing: false, gameId: 'g', text: ' x ', media })).toEqual({
      momentsType: 'TEXT_IMAGE',
      content: 'x',
      gameId: 'g',
      mediaKind: '1',
      media: [{ ossId: 'oss-a.png' }, { ossId: 'oss-b.png' }],
    })
  })

  it('refuses a picture over 10 MB with its size and sends nothing', async () => {
    const upload = vi.fn()
    const media = [picture('big.png', 10 * 1024 * 1024 + 1)]
    expect(await uploadDraftMedia(media, upload)).toBe('第 1 个媒体上传失败：单张图片不能超过 10MB，当前 10.0MB')
    expect(upload).not.toHaveBeenCalled()
  })

  it('without a message says to try again', async () => {
    expect(await uploadDraftMedia([picture()], async () => Promise.reject(new Error('')))).toBe('第 1 个媒体上传失败，可再点发表重试')
  })
})
