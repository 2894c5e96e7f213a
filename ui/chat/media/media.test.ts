import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { installFakeBridge } from '@/core/shell/fake'
import { setBridgeForTests } from '@/core/shell'
import {
  barPercent,
  downloadProgressText,
  cleanFileName,
  createFileDownload,
  saveDialogFilters,
  streamThroughHost,
  transferProgress,
  type FileDownloadDeps,
} from './useFileDownload'
import {
  claimPreviewLayer,
  mediaPreviewSourcesInUse,
  openImageGallery,
  openImagePreview,
  openVideoPreview,
  previewSaveFileName,
  resetMediaPreviewForTests,
  stepImageGallery,
  toggleAudioPlayback,
  useMediaPreview,
} from '@/kit/useMediaPreview'

describe('media preview store', () => {
  beforeEach(resetMediaPreviewForTests)

  it('ignores blank sources and trims texts', () => {
    const { mediaPreview } = useMediaPreview()
    openImagePreview({ src: '  ', title: 'x' })
    openVideoPreview({ src: '', poster: 'p' })
    expect(mediaPreview.value).toBeNull()
    openVideoPreview({ src: ' http://h/v.mp4 ', poster: ' p ', title: ' 视频 ' })
    expect(mediaPreview.value).toEqual({ kind: 'video', src: 'http://h/v.mp4', poster: 'p', title: '视频' })
  })

  it('drops blank gallery items, clamps the index and wraps around both ends', () => {
    const { mediaPreview } = useMediaPreview()
    openImageGallery({ items: [{ src: '', title: 'none' }], index: 0 })
    expect(mediaPreview.value).toBeNull()
    openImageGallery({ items: [{ src: 'a', title: 'A' }, { src: ' ', title: '' }, { src: 'b', title: 'B' }, { src: 'c', title: 'C' }], index: 9 })
    expect(mediaPreview.value).toMatchObject({ src: 'c', index: 2 })
    stepImageGallery(1)
    expect(mediaPreview.value).toMatchObject({ src: 'a', title: 'A', index: 0 })
    stepImageGallery(-1)
    expect(mediaPreview.value).toMatchObject({ src: 'c', index: 2 })
    expect(mediaPreviewSourcesInUse()).toEqual(['c', 'c', 'a', 'b', 'c'])
  })

  it('hands drawing to the next overlay when the first releases', () => {
    const first = claimPreviewLayer()
    const second = claimPreviewLayer()
    expect([first.active, second.active]).toEqual([true, false])
    first.release()
    expect(second.active).toBe(true)
    const again = claimPreviewLayer()
    expect(again.active).toBe(false)
  })

  describe('voice playback', () => {
    const played: string[] = []
    beforeEach(() => {
      played.length = 0
      vi.spyOn(HTMLMediaElement.prototype, 'play').mockImplementation(function (this: HTMLMediaElement) {
        played.push(this.src)
        return Promise.resolve()
      })
      vi.spyOn(HTMLMediaElement.prototype, 'pause').mockImplementation(() => {})
    })
    afterEach(() => vi.restoreAllMocks())

    it('plays one message at a time and stops the same one on a second toggle', () => {
      const { activeAudioMessageId, isAudioPlaying } = useMediaPreview()
      toggleAudioPlayback({ messageId: 'm1', src: 'http://h/1.m4a' })
      expect(activeAudioMessageId.value).toBe('m1')
      toggleAudioPlayback({ messageId: 'm2', src: 'http://h/2.m4a' })
      expect(isAudioPlaying('m1')).toBe(false)
      expect(activeAudioMessageId.value).toBe('m2')
      toggleAudioPlayback({ messageId: 'm2', src: 'http://h/2.m4a' })
      expect(activeAudioMessageId.value).toBe('')
      expect(played).toEqual(['http://h/1.m4a', 'http://h/2.m4a'])
    })

    it('clears the id when playback is refused', async () => {
      vi.mocked(HTMLMediaElement.prototype.play).mockImplementation(() => Promise.reject(new Error('NotAllowedError')))
      const { activeAudioMessageId } = useMediaPreview()
      toggleAudioPlayback({ messageId: 'm1', src: 'http://h/1.m4a' })
      await Promise.resolve()
      await Promise.resolve()
      expect(activeAudioMessageId.value).toBe('')
    })
  })

  it.each([
    [null, 'media'],
    [{ kind: 'image', src: 'http://h/a.png', title: 'holiday.jpeg' }, 'holiday.jpeg'],
    [{ kind: 'image', src: 'http://h/a.PNG?x=1', title: '截图' }, '截图.png'],
    [{ kind: 'video', src: 'http://h/dir/%E6%88%91%E7%9A%84.mp4?sig=abc', title: '视频' }, '我的.mp4'],
    [{ kind: 'video', src: 'blob:http://h/123', title: '视频预览' }, '视频_20260102_030405.mp4'],
    [{ kind: 'image', src: 'data:image/png;base64,xx', title: '' }, '图片_20260102_030405.jpg'],
    [{ kind: 'image', src: '/local/pic.webp#frag', title: '图片' }, '图片_20260102_030405.webp'],
  ] as const)('saves %j as %s', (preview, name) => {
    expect(previewSaveFileName(preview, new Date(2026, 0, 2, 3, 4, 5))).toBe(name)
  })
})

describe('file download rules', () => {
  it.each([
    ['a/b:c?.txt', 'a_b_c_.txt', [{ name: 'TXT', extensions: ['txt'] }]],
    ['  ', 'file', []],
    ['报告<终>.docx', '报告_终_.docx', [{ name: 'DOCX', extensions: ['docx'] }]],
    ['archive.tar.gz', 'archive.tar.gz', [{ name: 'GZ', extensions: ['gz'] }]],
    ['noext.', 'noext.', []],
    ['long.abcdefghi', 'long.abcdefghi', []],
    // A sender's name never makes a hidden file or a way out of the folder.
    ['.bash_profile', 'bash_profile', []],
    ['..', 'file', []],
    ['. .. .hidden.txt', 'hidden.txt', [{ name: 'TXT', extensions: ['txt'] }]],
    ['../../.ssh/authorized_keys', '_.._.ssh_authorized_keys', []],
  ])('names %j as %j with filters %j', (input, name, filters) => {
    expect(cleanFileName(input)).toBe(name)
    expect(saveDialogFilters(cleanFileName(input))).toEqual(filters)
  })

  it.each([
    [0, 100, 1],
    [50, 100, 50],
    [100, 100, 99],
    [300, 100, 99],
    [10, 0, 0],
  ])('progress of %i of %i is %i', (received, expected, percent) => {
    expect(transferProgress(received, expected)).toBe(percent)
  })

  it.each([
    [0, 0, 20 * 1024 * 1024, '0 B / 20 MB'],
    [1536, 0, 20 * 1024 * 1024, '1.5 KB / 20 MB'],
    [0, 2048, 0, '0 B / 2.0 KB'],
    [0, 0, 0, '下载中...'],
    [512, 0, 0, '512 B'],
  ])('a download with %i bytes received of %i (file size %i) reads %j', (loaded, total, size, text) => {
    expect(downloadProgressText(loaded, total, size)).toBe(text)
  })

  it('draws the bar at least at 4 and full on success', () => {
    expect(barPercent({ stage: 'downloading', progress: 0 })).toBe(4)
    expect(barPercent({ stage: 'downloading', progress: 37 })).toBe(37)
    expect(barPercent({ stage: 'success', progress: 0 })).toBe(100)
  })
})

function streamOf(chunks: Uint8Array[], headers: Record<string, string> = {}, status = 200): Response {
  const body = new ReadableStream<Uint8Array>({
    start(controller) {
      for (const chunk of chunks) controller.enqueue(chunk)
      controller.close()
    },
  })
  return new Response(body, { status, headers })
}

function harness(overrides: Partial<FileDownloadDeps> = {}) {
  const timers: (() => void)[] = []
  const saved: { size: number; name: string }[] = []
  const logs: unknown[][] = []
  const deps: FileDownloadDeps = {
    isDesktop: () => false,
    chooseSavePath: async (name) => `/home/u/${name}`,
    streamToFile: async () => 0,
    fetch: async () => streamOf([new Uint8Array(10)]),
    browserSave: (blob, name) => saved.push({ size: blob.size, name }),
    log: (...args) => logs.push(args),
    setTimeout: (fn) => timers.push(fn),
    ...overrides,
  }
  return { download: createFileDownload(deps), timers, saved, logs }
}

describe('file download flow', () => {
  it('starts in error without a URL and fails again at the fetch step', async () => {
    const fetch = vi.fn()
    const h = harness({ fetch })
    h.download.requestFileDownload({ url: ' ', fileName: 'a.txt' })
    expect(h.download.fileDownload.value).toMatchObject({ stage: 'error', errorMessage: '当前文件下载链接不可用' })
    await h.download.chooseSavePathAndDownload()
    expect(h.download.fileDownload.value).toMatchObject({ stage: 'error', errorMessage: '当前文件下载链接不可用' })
    expect(fetch).not.toHaveBeenCalled()
  })

  it('saves through the browser and removes itself 2.2 s after success', async () => {
    const h = harness({ fetch: async () => streamOf([new Uint8Array(4), new Uint8Array(6)], { 'content-length': '10' }) })
    h.download.requestFileDownload({ url: 'http://h/f.bin', fileName: 'f.bin', fileSize: 10 })
    await h.download.chooseSavePathAndDownload()
    expect(h.download.fileDownload.value).toMatchObject({ stage: 'success', progress: 100, loadedBytes: 10, totalBytes: 10, savePath: 'f.bin' })
    expect(h.saved).toEqual([{ size: 10, name: 'f.bin' }])
    h.timers.forEach((fn) => fn())
    expect(h.download.fileDownload.value).toBeNull()
  })

  it('shows the received size alone and a 4 per cent bar when no size is known', async () => {
    let release!: () => void
    const gate = new Promise<void>((resolve) => (release = resolve))
    const h = harness({
      fetch: async () =>
        new Response(
          new ReadableStream<Uint8Array>({
            async start(controller) {
              controller.enqueue(new Uint8Array(2048))
              await gate
              controller.close()
            },
          }),
        ),
    })
    h.download.requestFileDownload({ url: 'http://h/x', fileName: 'x' })
    const running = h.download.chooseSavePathAndDownload()
    await new Promise((resolve) => setTimeout(resolve, 0))
    const mid = h.download.fileDownload.value!
    expect(mid).toMatchObject({ stage: 'downloading', loadedBytes: 2048, totalBytes: 0, progress: 0 })
    expect(barPercent(mid)).toBe(4)
    release()
    await running
    expect(h.download.fileDownload.value).toMatchObject({ stage: 'success', totalBytes: 2048 })
  })

  it.each([
    ['a 404 answer', async () => streamOf([], {}, 404), '下载失败 (404)'],
    ['a body shorter than its length', async () => streamOf([new Uint8Array(5)], { 'content-length': '10' }), '下载内容不完整，请稍后再试'],
    ['a network failure without text', async () => Promise.reject(new Error('')), '下载失败，请稍后再试'],
  ])('ends %s in the error stage', async (_name, fetch, message) => {
    const h = harness({ fetch: fetch as typeof globalThis.fetch })
    h.download.requestFileDownload({ url: 'http://h/f', fileName: 'f' })
    await h.download.chooseSavePathAndDownload()
    expect(h.download.fileDownload.value).toMatchObject({ stage: 'error', errorMessage: message })
    expect(h.saved).toEqual([])
    expect(h.logs[0][0]).toBe('[file-download] failed')
  })

  it('on the desktop streams to the chosen path and reports a write failure as a saving failure', async () => {
    const calls: [string, string][] = []
    const h = harness({
      isDesktop: () => true,
      streamToFile: async (url, path, progress) => {
        calls.push([url, path])
        progress(5, 20)
        throw new Error('write failed: disk full')
      },
    })
    h.download.requestFileDownload({ url: 'http://h/big.zip', fileName: 'big.zip' })
    expect(h.download.fileDownload.value?.runtime).toBe('desktop')
    await h.download.chooseSavePathAndDownload()
    expect(calls).toEqual([['http://h/big.zip', '/home/u/big.zip']])
    expect(h.download.fileDownload.value).toMatchObject({ stage: 'error', errorMessage: '保存失败：disk full', loadedBytes: 5, totalBytes: 20, progress: 25 })
  })

  it('leaves the state as it was when the save dialog is cancelled', async () => {
    const h = harness({ isDesktop: () => true, chooseSavePath: async () => null })
    h.download.requestFileDownload({ url: 'http://h/a', fileName: 'a' })
    const before = h.download.fileDownload.value
    await h.download.chooseSavePathAndDownload()
    expect(h.download.fileDownload.value).toBe(before)
  })

  it.each([['fails', false], ['succeeds', true]])('keeps a newer request in confirm when the older transfer later %s', async (_name, succeeds) => {
    let finish!: (value: number) => void
    let fail!: (error: Error) => void
    const h = harness({
      isDesktop: () => true,
      streamToFile: () =>
        new Promise<number>((resolve, reject) => {
          finish = resolve
          fail = reject
        }),
    })
    h.download.requestFileDownload({ url: 'http://h/1', fileName: '1' })
    const first = h.download.chooseSavePathAndDownload()
    await new Promise((resolve) => setTimeout(resolve, 0))
    h.download.closeFileDownload()
    h.download.requestFileDownload({ url: 'http://h/2', fileName: '2' })
    if (succeeds) finish(10)
    else fail(new Error('network'))
    await first
    h.timers.forEach((fn) => fn())
    expect(h.download.fileDownload.value).toMatchObject({ stage: 'confirm', url: 'http://h/2' })
  })
})

describe('the host stream on the desktop', () => {
  afterEach(() => setBridgeForTests(undefined))

  it('hands the URL and chosen path to the host and relays its progress from the channel', async () => {
    const bridge = installFakeBridge()
    const seen: [number, number][] = []
    bridge.handle('save_remote_file', (args) => {
      const id = (args?.onProgress as { __channel__: number }).__channel__
      bridge.sendOnChannel(id, { loaded: 4096, total: 10240 })
      bridge.sendOnChannel(id, { loaded: 'x', total: null })
      return 10240
    })
    const written = await streamThroughHost('http://h/big.zip', '/home/u/big.zip', (loaded, total) => seen.push([loaded, total]))
    expect(written).toBe(10240)
    expect(bridge.callsOf('save_remote_file')[0].args).toMatchObject({ url: 'http://h/big.zip', path: '/home/u/big.zip' })
    expect(seen).toEqual([
      [4096, 10240],
      [0, 0],
    ])
  })

  it.each([
    ['download failed (404)', '下载失败 (404)'],
    ['incomplete download: 5 of 10 bytes', '下载内容不完整，请稍后再试'],
    ['write failed: No space left on device', 'write failed: No space left on device'],
    ['write failed: forbidden path: /etc/passwd', 'write failed: forbidden path: /etc/passwd'],
    ['download failed: refused address 10.0.0.1 (private)', '下载失败，请稍后再试'],
  ])('reads the host failure "%s" as "%s"', async (hostText, message) => {
    const bridge = installFakeBridge()
    bridge.fail('save_remote_file', hostText)
    await expect(streamThroughHost('http://h/f', '/home/u/f', () => {})).rejects.toThrow(message)
  })

  it('shows a host write failure as a saving failure in the popover', async () => {
    const bridge = installFakeBridge()
    bridge.fail('save_remote_file', 'write failed: No space left on device')
    const h = harness({ isDesktop: () => true, streamToFile: streamThroughHost })
    h.download.requestFileDownload({ url: 'http://h/f.bin', fileName: 'f.bin' })
    await h.download.chooseSavePathAndDownload()
    expect(h.download.fileDownload.value).toMatchObject({ stage: 'error', errorMessage: '保存失败：No space left on device' })
  })
})
