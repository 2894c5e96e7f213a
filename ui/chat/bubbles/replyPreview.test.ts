import { flushPromises, mount } from '@vue/test-utils'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { computed } from 'vue'
import { resetToastsForTests, toast } from '@/core/toast'
import { imService, type ChatMessage } from '@/im'
import { useFileDownload } from '../media/useFileDownload'
import { resetMediaPreviewForTests, useMediaPreview } from '@/kit/useMediaPreview'
import type { ReplyReference } from '../replyReference'
import ReplyPreview from './ReplyPreview.vue'

const reply = (fields: Partial<ReplyReference> = {}): ReplyReference => ({ messageId: 'q1', sender: '小鹿', abstract: '图片', abstractText: '图片', kind: 'image', ...fields })
const target = (fields: Partial<ChatMessage>) => ({ messageID: 'q1', type: 'TIMTextElem', text: '', rawMessage: {}, ...fields }) as ChatMessage

function mountPreview(props: { reply: ReplyReference; targetMessage: ChatMessage | null; embedded?: boolean; compactEmbedded?: boolean }, scroll = vi.fn()) {
  const wrapper = mount(ReplyPreview, {
    props,
    global: { provide: { replyPreviewContext: computed(() => ({ conversationId: 'C2Cp', conversationKind: 'c2c', scrollToReplyTarget: scroll })) } },
  })
  return { wrapper, scroll }
}

beforeEach(() => {
  resetMediaPreviewForTests()
  resetToastsForTests()
  vi.spyOn(HTMLMediaElement.prototype, 'play').mockResolvedValue(undefined)
})
afterEach(() => vi.restoreAllMocks())

describe('ReplyPreview', () => {
  it('shows an image quote’s thumbnail from the SDK’s list, and opens the picture', async () => {
    const message = target({ type: 'TIMImageElem', imageUrl: 'http://h/big.png', sdkMessage: { payload: { imageInfoArray: [{ type: 1, url: 'http://h/1.png' }, { type: 3, url: 'http://h/3.png' }] } } })
    const { wrapper, scroll } = mountPreview({ reply: reply(), targetMessage: message })
    expect(wrapper.get('[data-testid="reply-thumb"] img').attributes('src')).toBe('http://h/3.png')
    await wrapper.get('[data-testid="reply-preview"]').trigger('click')
    expect(useMediaPreview().mediaPreview.value).toMatchObject({ kind: 'image', src: 'http://h/big.png', title: '图片' })
    expect(scroll).not.toHaveBeenCalled()
  })

  it('opens a quoted video with its thumbnail as poster, plays a quoted voice and downloads a quoted file', async () => {
    const video = target({ type: 'TIMVideoFileElem', videoUrl: 'http://h/v.mp4', videoSnapshotUrl: 'http://h/s.jpg', fileName: '' })
    await mountPreview({ reply: reply({ kind: 'video' }), targetMessage: video }).wrapper.get('[data-testid="reply-preview"]').trigger('click')
    expect(useMediaPreview().mediaPreview.value).toMatchObject({ kind: 'video', src: 'http://h/v.mp4', poster: 'http://h/s.jpg', title: '视频' })

    const voice = target({ messageID: 'v1', type: 'TIMSoundElem', soundUrl: 'http://h/a.m4a', soundSecond: 3 })
    const voiceQuote = mountPreview({ reply: reply({ kind: 'voice', messageId: 'v1' }), targetMessage: voice }).wrapper
    expect(voiceQuote.text()).toContain('3″')
    expect(voiceQuote.findAll('.reply-preview__wave span')).toHaveLength(7)
    await voiceQuote.get('[data-testid="reply-preview"]').trigger('click')
    expect(useMediaPreview().activeAudioMessageId.value).toBe('v1')

    vi.spyOn(imService, 'resolveFileDownloadSource').mockResolvedValue({ url: 'http://h/f.zip', fileName: 'f.zip', fileSize: 2048 })
    const file = target({ type: 'TIMFileElem', fileName: 'f.zip', fileSize: 2048 })
    const fileQuote = mountPreview({ reply: reply({ kind: 'file' }), targetMessage: file }).wrapper
    expect(fileQuote.find('[data-testid="reply-file-icon"]').exists()).toBe(true)
    expect(fileQuote.text()).toContain('2.0 KB')
    await fileQuote.get('[data-testid="reply-preview"]').trigger('click')
    await flushPromises()
    expect(useFileDownload().fileDownload.value).toMatchObject({ stage: 'confirm', url: 'http://h/f.zip', fileName: 'f.zip' })
  })

  it('jumps for a sticker or a missing message, and warns without an id', async () => {
    const { wrapper, scroll } = mountPreview({ reply: reply({ abstract: '[表情]', abstractText: '[表情]' }), targetMessage: null })
    await wrapper.get('[data-testid="reply-preview"]').trigger('click')
    expect(scroll).toHaveBeenCalledWith('q1')
    const blank = mountPreview({ reply: reply({ messageId: ' ', kind: 'text', abstract: '你好', abstractText: '你好' }), targetMessage: null })
    await blank.wrapper.get('[data-testid="reply-preview"]').trigger('click')
    expect(blank.scroll).not.toHaveBeenCalled()
    expect(toast.state.items.at(-1)).toMatchObject({ kind: 'warning', message: '可能还没同步到这台设备' })
  })

  it('toggles 展开 and 收起 for a clamped text without opening the quote', async () => {
    vi.spyOn(HTMLElement.prototype, 'scrollHeight', 'get').mockReturnValue(90)
    vi.spyOn(HTMLElement.prototype, 'clientHeight', 'get').mockReturnValue(54)
    const long = target({ text: '很长的一段话\n'.repeat(6) })
    const { wrapper, scroll } = mountPreview({ reply: reply({ kind: 'text' }), targetMessage: long })
    await flushPromises()
    const toggle = () => wrapper.get('[data-testid="reply-toggle"]')
    expect(toggle().text()).toBe('展开')
    await toggle().trigger('click')
    expect(toggle().text()).toBe('收起')
    await toggle().trigger('click')
    expect(toggle().text()).toBe('展开')
    expect(scroll).not.toHaveBeenCalled()
  })

  it('draws the compact form with one line of the kind', () => {
    const voice = target({ type: 'TIMSoundElem', soundUrl: 'http://h/a.m4a', soundSecond: 12 })
    const { wrapper } = mountPreview({ reply: reply({ kind: 'voice' }), targetMessage: voice, embedded: true, compactEmbedded: true })
    expect(wrapper.get('[data-testid="reply-preview"]').classes()).toContain('reply-preview--compact')
    expect(wrapper.get('.reply-preview__compact-line').text()).toBe('12″')
  })
})
