import { ref } from 'vue'
import { beforeEach, describe, expect, it, vi } from 'vitest'
import { resetToastsForTests, toast } from '@/core/toast'

const downloads = vi.hoisted(() => ({ downloadPhraseImages: vi.fn() }))
vi.mock('../quickPhrases/phraseDownloads', () => downloads)

const { SLASH_MAX, useQuickPhrases } = await import('./useQuickPhrases')

interface Setting {
  text?: string
  focused?: boolean
  emojiOpen?: boolean
  mentionOpen?: boolean
  officialPeer?: boolean
  group?: boolean
}

function setUp(setting: Setting = {}) {
  const text = ref(setting.text ?? '')
  const sent: string[] = []
  const images: File[][] = []
  const drafts: string[] = []
  const phrases = useQuickPhrases({
    conversation: () => (setting.group ? { id: 'GROUPg-1', kind: 'group' } : { id: 'C2Cu-2', kind: 'c2c', userId: 'u-2' }),
    officialPeer: () => setting.officialPeer ?? false,
    locked: () => false,
    editable: () => true,
    focused: ref(setting.focused ?? true),
    emojiOpen: ref(setting.emojiOpen ?? false),
    mentionOpen: () => setting.mentionOpen ?? false,
    closeMention: () => {},
    editor: { text, setText: (value: string) => (text.value = value), focusEnd: () => {} },
    blurEditor: () => {},
    sendText: (value) => sent.push(value),
    sendImages: (files) => images.push(files),
    updateDraft: (value) => drafts.push(value),
  })
  return { phrases, text, sent, images, drafts }
}

beforeEach(() => {
  resetToastsForTests()
  downloads.downloadPhraseImages.mockReset()
})

describe('the "/" quick phrase pop-up', () => {
  it.each<[string, Setting, boolean]>([
    ['opens for "/" and a short query', { text: '/谢谢' }, true],
    ['opens in a group too', { text: '/', group: true }, true],
    ['opens up to the longest text', { text: `/${'a'.repeat(SLASH_MAX - 1)}` }, true],
    ['stays shut past the longest text', { text: `/${'a'.repeat(SLASH_MAX)}` }, false],
    ['stays shut for a second line', { text: '/a\nb' }, false],
    ['stays shut when "/" is not first', { text: 'a/' }, false],
    ['stays shut without the focus', { text: '/', focused: false }, false],
    ['gives way to the emoji panel', { text: '/', emojiOpen: true }, false],
    ['gives way to the mention picker', { text: '/', mentionOpen: true }, false],
    ['is not offered to an official account', { text: '/', officialPeer: true }, false],
  ])('%s', (_name, setting, open) => {
    expect(setUp(setting).phrases.slashOpen.value).toBe(open)
  })

  it('dismissed, it stays shut until the text changes', () => {
    const { phrases, text } = setUp({ text: '/谢' })
    phrases.dismissSlash()
    expect(phrases.slashOpen.value).toBe(false)
    text.value = '/谢谢'
    expect(phrases.slashOpen.value).toBe(true)
  })

  it('sending from it empties the draft and sends the pictures after the text', async () => {
    const picture = new File(['x'], 'a.png', { type: 'image/png' })
    downloads.downloadPhraseImages.mockResolvedValue([picture])
    const { phrases, text, sent, images, drafts } = setUp({ text: '/谢' })
    await phrases.send('谢谢老板', ['https://cdn.example/a.png'], true)
    expect(sent).toEqual(['谢谢老板'])
    expect(drafts).toEqual([''])
    expect(text.value).toBe('')
    expect(images).toEqual([[picture]])
  })

  it('a picture that cannot be fetched is told, the text is still sent', async () => {
    downloads.downloadPhraseImages.mockRejectedValue(new Error('图片下载失败'))
    const error = vi.spyOn(toast, 'error')
    const { phrases, sent, images } = setUp()
    await phrases.send('好的', ['https://cdn.example/a.png'], false)
    expect(sent).toEqual(['好的'])
    expect(images).toEqual([])
    expect(error).toHaveBeenCalledWith('图片下载失败')
  })
})
