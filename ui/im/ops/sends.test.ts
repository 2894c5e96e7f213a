import { describe, expect, it, vi } from 'vitest'
import type { ChatMessage } from '../records'
import type { PreparedImageAsset, PreparedVideoAsset } from '../mediaSources'
import { cleanDownloadName, downloadIntoFile, uploadSourceOf } from './sends'
import { settle, useTestWorld, type TestWorld } from './testWorld'

const t = useTestWorld()

const c2c = { conversationID: 'C2Cbob', kind: 'c2c' as const, userID: 'bob' }
const file = (name: string, size = 4, type = '') => new File([new Uint8Array(size)], name, { type })

function imageAsset(url = 'blob:local-image'): PreparedImageAsset {
  const f = file('shot.png', 64, 'image/png')
  return { file: f, fileName: 'shot.png', fileSize: 64, mimeType: 'image/png', extension: 'png', sourcePath: '', imageWidth: 320, imageHeight: 200, localImageUrl: url }
}

describe('input checks come before any SDK call', () => {
  it.each([
    ['an empty conversation id', (s: ReturnType<TestWorld['fresh']>) => s.sendTextMessage({ conversationID: ' ', kind: 'c2c', text: 'hi' }), '会话ID缺失'],
    ['a text of blanks and line breaks', (s: ReturnType<TestWorld['fresh']>) => s.sendTextMessage({ ...c2c, text: ' \r\n \n ' }), '消息内容不能为空'],
    ['a video without file', (s: ReturnType<TestWorld['fresh']>) => s.sendVideoMessage({ ...c2c, asset: {} as PreparedVideoAsset }), '视频文件缺失'],
    ['a voice clip without file', (s: ReturnType<TestWorld['fresh']>) => s.sendAudioMessage({ ...c2c, asset: {} as never }), '语音文件缺失'],
    ['a file send without file', (s: ReturnType<TestWorld['fresh']>) => s.sendFileMessage({ ...c2c, asset: {} as never }), '文件缺失'],
    ['a sticker without source', (s: ReturnType<TestWorld['fresh']>) => s.sendStickerMessage({ ...c2c, payload: { assetId: '1' } as never }), '表情消息内容不能为空'],
    ['an empty gift', (s: ReturnType<TestWorld['fresh']>) => s.sendGiftMessage({ ...c2c, customElemData: '  ' }), '礼物消息内容不能为空'],
  ])('%s', async (_name, send, text) => {
    const service = t.fresh()
    await expect(send(service)).rejects.toThrow(text)
    expect(t.world.calls()).toEqual([])
    expect(service.getTimInstance()).toBeNull()
  })
})

describe('text sends', () => {
  it('sends a group text with @all through the mention call with the SDK marker', async () => {
    const alice = await t.signIn('alice')
    const g = t.world.putGroup({ groupID: 'g1', ownerID: 'alice' })
    void g
    const tim = t.tim(alice) as unknown as Record<string, (...a: unknown[]) => unknown>
    const at = vi.spyOn(tim, 'createTextAtMessage')
    const plain = vi.spyOn(tim, 'createTextMessage')
    const sent = await alice.sendTextMessage({ conversationID: 'GROUPg1', kind: 'group', text: '集合', atAll: true })
    expect(at).toHaveBeenCalledTimes(1)
    expect((at.mock.calls[0]![0] as { payload: unknown }).payload).toEqual({ text: '集合', atUserList: ['__kImSDK_MesssageAtALL__'] })
    expect(plain).not.toHaveBeenCalled()
    expect(sent.status).toBe('success')
  })

  it('drops mentions of a one-to-one text and sends it plain', async () => {
    const alice = await t.signIn('alice')
    const tim = t.tim(alice) as unknown as Record<string, (...a: unknown[]) => unknown>
    const at = vi.spyOn(tim, 'createTextAtMessage')
    const sent = await alice.sendTextMessage({ ...c2c, text: '你好', atUserList: ['bob'] })
    expect(at).not.toHaveBeenCalled()
    expect(sent.text).toBe('你好')
    expect(sent.conversationID).toBe('C2Cbob')
  })

  it('turns an SDK refusal into the operation text', async () => {
    const alice = await t.signIn('alice')
    t.world.failNext('sendMessage', 10017, 'forbidden to speak')
    await expect(alice.sendTextMessage({ ...c2c, text: 'hi' })).rejects.toThrow('发送失败：你已被禁言，暂不可发言')
  })

  it('refuses an answer whose status says the send failed', async () => {
    const alice = await t.signIn('alice')
    const tim = t.tim(alice)
    tim.sendMessage = async () => ({ code: 0, data: { message: { status: 'Failed' } } })
    await expect(alice.sendTextMessage({ ...c2c, text: 'hi' })).rejects.toThrow('发送消息失败：消息发送失败')
  })

  it('names the create call that answered nothing', async () => {
    const alice = await t.signIn('alice')
    t.tim(alice).createImageMessage = () => null
    await expect(alice.sendImageMessage({ ...c2c, asset: imageAsset() })).rejects.toThrow('发送图片失败：createImageMessage 返回空实例')
  })
})

describe('media sends show the local file at once', () => {
  it('hands the created image over once, unsent, and keeps the local URL in the final record', async () => {
    const alice = await t.signIn('alice')
    t.world.uploadDelayMs = 1000
    const created: ChatMessage[] = []
    let done: ChatMessage | null = null
    void alice.sendImageMessage({ ...c2c, asset: imageAsset(), onCreated: (m) => created.push(m) }).then((m) => (done = m))
    await settle(0)
    expect(created).toHaveLength(1)
    expect(created[0]).toMatchObject({ status: 'unSend', imageUrl: 'blob:local-image', imageWidth: 320, imageHeight: 200 })
    expect(done).toBeNull()
    await settle(1000)
    expect(done).toMatchObject({ status: 'success', imageUrl: 'blob:local-image', fileName: 'shot.png' })
    // The records hold copies: the SDK's own object keeps the uploaded address.
    expect(done!.sdkMessage).not.toBe(created[0]!.sdkMessage)
    const sdkUrl = ((done!.sdkMessage as { payload: { imageInfoArray: { url: string }[] } }).payload.imageInfoArray[0]!.url)
    expect(sdkUrl).toMatch(/^http:/)
  })

  it('lets the SDK facts win over a local address that is not an object URL', async () => {
    const alice = await t.signIn('alice')
    const sent = await alice.sendImageMessage({ ...c2c, asset: imageAsset('https://cdn.example/local.png') })
    expect(sent.imageUrl).toMatch(/\/standin-files\//)
  })

  it('writes the video facts into the local custom data of the record', async () => {
    const alice = await t.signIn('alice')
    const asset: PreparedVideoAsset = {
      file: file('clip.mp4', 32, 'video/mp4'), fileName: 'clip.mp4', fileSize: 32, mimeType: 'video/mp4', extension: 'mp4', sourcePath: '',
      durationSeconds: 7, videoWidth: 640, videoHeight: 360, snapshotFile: file('clip.jpg', 0), snapshotUrl: '', snapshotWidth: 640, snapshotHeight: 360,
      localVideoUrl: 'blob:local-video',
    }
    const sent = await alice.sendVideoMessage({ ...c2c, asset })
    expect(sent).toMatchObject({ videoUrl: 'blob:local-video', videoSecond: 7, fileName: 'clip.mp4' })
    expect(JSON.parse(sent.localCustomData).bvVideoMessageMeta).toMatchObject({ fileName: 'clip.mp4', durationSeconds: 7, videoUrl: 'blob:local-video' })
  })
})

describe('favourites', () => {
  const target = c2c
  const served = (body: BlobPart, type: string, status = 200) =>
    vi.fn(async () => new Response(status === 200 ? new Blob([body], { type }) : null, { status, headers: type ? { 'content-type': type } : {} }))

  it.each([
    [1, { textContent: '收藏的话' }, 'TIMTextElem', '收藏的话'],
    [7, { locationDesc: '上海市\n人民广场' }, 'TIMTextElem', '[位置] 上海市\n人民广场'],
  ])('elemType %i goes out as text', async (elemType, extra, type, text) => {
    const alice = await t.signIn('alice')
    const sent = await alice.sendFavoriteMessage({ elemType, ...extra }, target)
    expect(sent.type).toBe(type)
    expect(sent.text).toBe(text)
  })

  it.each([
    [1, {}, '当前收藏暂无可转发文本'],
    [7, {}, '当前收藏缺少位置描述'],
    [3, {}, '当前收藏图片不可转发'],
    [5, {}, '当前收藏视频不可转发'],
    [4, {}, '当前收藏语音不可转发'],
    [6, {}, '当前收藏文件不可转发'],
    [9, { mediaUrl: 'http://x/y' }, '暂不支持转发该收藏类型'],
  ])('elemType %i without what it needs is refused', async (elemType, extra, text) => {
    const alice = await t.signIn('alice')
    await expect(alice.sendFavoriteMessage({ elemType, ...extra }, target)).rejects.toThrow(text)
  })

  it('sends a downloaded file and a voice clip as their kinds', async () => {
    const alice = await t.signIn('alice')
    vi.stubGlobal('fetch', served('pdf-bytes', 'application/pdf'))
    try {
      const doc = await alice.sendFavoriteMessage({ elemType: 6, mediaUrl: 'http://files.test/report' }, target)
      expect(doc.type).toBe('TIMFileElem')
      expect(doc.fileName).toBe('report.pdf')
      vi.stubGlobal('fetch', served('voice', 'audio/mp4'))
      const voice = await alice.sendFavoriteMessage({ elemType: 4, mediaUrl: 'http://files.test/v.m4a', duration: 3.4 }, target)
      expect(voice.type).toBe('TIMSoundElem')
      expect(voice.soundSecond).toBe(3)
    } finally {
      vi.unstubAllGlobals()
    }
  })

  it.each([
    ['a 404', served('', '', 404), 'http://files.test/gone.png', undefined, '下载资源失败：404'],
    ['an empty address', served('', ''), ' ', undefined, '下载资源失败：地址缺失'],
  ])('download of %s fails clearly', async (_n, fetcher, url, name, text) => {
    await expect(downloadIntoFile(url, { fileName: name, base: 'favorite-image', extension: 'jpg' }, fetcher)).rejects.toThrow(text)
  })

  it.each([
    ['a name without extension takes the served type', 'report', 'application/pdf', 'report.pdf'],
    ['separators become underscores', 'a/b:c?.png', 'image/png', 'a_b_c_.png'],
    ['no name and no type fall back', '', '', 'favorite-file.dat'],
  ])('%s', async (_n, fileName, type, expected) => {
    const f = await downloadIntoFile('http://files.test/', { fileName, base: 'favorite-file', extension: 'dat' }, served('x', type))
    expect(f.name).toBe(expected)
  })

  it('cleans control characters out of names', () => {
    expect(cleanDownloadName('a\u0000b\u001fc|d')).toBe('a_b_c_d')
  })
})

describe('upload source', () => {
  it('sends the prepared file when the input holds another one (a re-encoded photo)', () => {
    const original = file('big.png', 8)
    const jpeg = file('big.jpg', 4)
    const input = document.createElement('input')
    Object.defineProperty(input, 'files', { value: [original] })
    expect(uploadSourceOf(input, original)).toBe(input)
    expect(uploadSourceOf(input, jpeg)).toBe(jpeg)
    expect(uploadSourceOf(null, jpeg)).toBe(jpeg)
  })
})
