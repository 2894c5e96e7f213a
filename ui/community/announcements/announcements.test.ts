import { flushPromises, mount } from '@vue/test-utils'
import { defineComponent, h } from 'vue'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { sanitizeRichHtml } from '@/core/sanitizeHtml'
import { useBrowserRuntimeForTests } from '@/core/shell/fake'
import { resetStorageForTests, storage, StorageKeys } from '@/core/storage'
import { answerGets, envelope, fakePageState } from '@/core/testSupport'
import { announcementReadRevision, announcementRepository, AnnouncementStorage, DETAIL_CACHE_MS } from '@/chat'
import { announcementCopyText, announcementListTime, announcementPlainText, popupBodyLayout } from './announcementText'
import AnnouncementListView from './AnnouncementListView.vue'
import AnnouncementPopupHost from './AnnouncementPopupHost.vue'
import { resetPopupQuestionForTests } from './popupGate'

const HOUR = 3_600_000

beforeEach(() => {
  resetStorageForTests()
  localStorage.clear()
  storage.set(StorageKeys.imUserId, 'im_a')
})

afterEach(() => vi.restoreAllMocks())

describe('read marks and seen popups', () => {
  it('keeps the last 200 read ids: a 201st drops the oldest, and a repeated id moves to the end once', () => {
    for (let n = 1; n <= 201; n += 1) announcementRepository.markRead(String(n))
    const ids = JSON.parse(storage.get(`${AnnouncementStorage.readPrefix}im_a`) ?? '[]') as string[]
    expect(ids).toHaveLength(200)
    expect(ids[0]).toBe('2')
    announcementRepository.markRead(' 5 ')
    const again = JSON.parse(storage.get(`${AnnouncementStorage.readPrefix}im_a`) ?? '[]') as string[]
    expect(again).toHaveLength(200)
    expect(again.filter((id) => id === '5')).toHaveLength(1)
    expect(again.at(-1)).toBe('5')
  })

  it('raises the read revision on every mark', () => {
    const before = announcementReadRevision.value
    announcementRepository.markRead('7')
    announcementRepository.markRead('7')
    expect(announcementReadRevision.value).toBe(before + 2)
    expect(announcementRepository.readIds().has('7')).toBe(true)
  })

  it('keeps the last 50 seen popups per chat user, so another user of the installation sees it again', () => {
    for (let n = 1; n <= 51; n += 1) announcementRepository.markPopupSeen(`p${n}`)
    expect(announcementRepository.hasPopupSeen('p1')).toBe(false)
    expect(announcementRepository.hasPopupSeen('p51')).toBe(true)
    storage.set(StorageKeys.imUserId, 'im_b')
    expect(announcementRepository.hasPopupSeen('p51')).toBe(false)
  })
})

describe('stored announcement pages', () => {
  const stored = (cachedAt: number) =>
    storage.set(`${AnnouncementStorage.detailPrefix}9`, JSON.stringify({ id: '9', title: '规则', publishTime: null, contentHtml: '<p>x</p>', cachedAt }))

  it.each([
    ['an hour old', HOUR, true],
    ['23 hours old', 23 * HOUR, true],
    ['25 hours old', 25 * HOUR, false],
  ])('a page stored %s is shown from storage: %s', (_label, age, kept) => {
    const now = Date.UTC(2026, 2, 8, 12)
    stored(now - age)
    expect(Boolean(announcementRepository.readCachedDetail('9', now))).toBe(kept)
    expect(storage.get(`${AnnouncementStorage.detailPrefix}9`) !== null).toBe(kept)
  })

  it('stores a loaded page with the time it was stored, and refuses one without content', async () => {
    answerGets({
      '/app/announcement/9': envelope({ id: 9, title: '规则', publishTime: '2026-03-08 10:00:00', contentHtml: '<p>新规则</p>' }),
      '/app/announcement/10': envelope({ id: 10, title: '空', contentHtml: '' }),
    })
    const page = await announcementRepository.detail('9', 1000)
    expect(page.html).toBe('<p>新规则</p>')
    expect(JSON.parse(storage.get(`${AnnouncementStorage.detailPrefix}9`) ?? '{}')).toMatchObject({ cachedAt: 1000, contentHtml: '<p>新规则</p>' })
    await expect(announcementRepository.detail('10')).rejects.toThrow('公告内容为空')
    expect(DETAIL_CACHE_MS).toBe(24 * HOUR)
  })

  it('asks for the desktop list, drops entries without id or title, and keeps the list for the next start', async () => {
    const gets = answerGets({ '/app/announcement/list': envelope([{ id: 1, title: 'A', publishTime: '2026-03-08 10:00:00' }, { id: 2 }, { title: 'no id' }]) })
    const list = await announcementRepository.list()
    expect(gets.mock.calls[0][1]?.params).toEqual({ platform: 'desktop' })
    expect(list.map((item) => item.id)).toEqual(['1'])
    expect(announcementRepository.readCachedList()).toEqual(list)
  })

  it('drops banners missing an id, title or cover; an empty popup answer is none', async () => {
    answerGets({
      '/app/announcement/banner': envelope([{ id: 1, title: 'A', coverUrl: 'https://x/a.png' }, { id: 2, title: 'B' }]),
      '/app/announcement/popup': envelope({}),
    })
    expect((await announcementRepository.banners()).map((b) => b.id)).toEqual(['1'])
    expect(announcementRepository.readCachedBanners()).toHaveLength(1)
    expect(await announcementRepository.popup()).toBeNull()
  })
})

describe('announcement texts', () => {
  it('turns the HTML into the copied text: block ends and breaks as lines, list marks, entities decoded once', () => {
    const html = '<h2>标题</h2><p>第一段&nbsp;<b>加粗</b></p><ul><li>一</li><li>二</li></ul><table><tr><td>a</td><td>b</td></tr></table><p>1 &lt; 2 &amp;&amp; &quot;引&#39;号&quot; &amp;lt;</p><br><br><br><div>尾</div><script>x()</script>'
    expect(announcementPlainText(html)).toBe('标题\n第一段 加粗\n· 一\n· 二\nab\n1 < 2 && "引\'号" &lt;\n\n尾')
  })

  it('joins title, time and text with blank lines', () => {
    expect(announcementCopyText('标题', '2026-03-08 10:00', '<p>正文</p>')).toBe('标题\n\n2026-03-08 10:00\n\n正文')
  })

  it.each([
    [new Date(2026, 2, 8, 9, 5), '今天 09:05'],
    [new Date(2026, 2, 7, 21, 40), '昨天 21:40'],
    [new Date(2026, 0, 2, 8, 0), '01-02 08:00'],
    [new Date(2025, 11, 31, 23, 59), '2025-12-31 23:59'],
  ])('shows %s in the list as %s', (date, expected) => {
    expect(announcementListTime(date, new Date(2026, 2, 8, 12, 0))).toBe(expected)
  })

  it.each([
    [40, 96, false],
    [100, 100, false],
    [360, 360, false],
    [500, 360, true],
  ])('a popup whose content is %i px tall gets a %i px body (detail button: %s)', (content, height, showDetail) => {
    expect(popupBodyLayout(content)).toEqual({ height, showDetail })
  })
})

describe('server rich text', () => {
  // What survives (tables, web pictures, links) is checked in the browser journeys: this document engine's
  // tree walker is too limited for the sanitiser, and the result falls back to its plain text. Either way
  // nothing that can run or navigate may come out.
  it('lets nothing through that runs, loads a frame, submits or navigates elsewhere, and keeps the text', () => {
    const clean = sanitizeRichHtml(
      '<p>正文<a href="https://orvane.test/r">规范</a><a href="javascript:parent.x=1">坏</a></p><img src="https://cdn.test/a.png" onerror="parent.x=2"><img src="data:image/png;base64,AAAA"><table><tr><td onclick="x()">格</td></tr></table><script>parent.x=3</script><iframe src="https://x"></iframe><form><input></form>',
    )
    expect(clean).not.toMatch(/<script|onerror|onclick|javascript:|<iframe|<form|<input|data:image/i)
    expect(clean).toContain('正文')
    expect(clean).toContain('格')
  })

  it('keeps no picture at all unless the text is meant to carry pictures', () => {
    expect(sanitizeRichHtml('<p>协议</p><img src="https://cdn.test/a.png">')).not.toMatch(/<img/i)
  })
})

describe('AnnouncementPopupHost', () => {
  // The frame reports its content height; here a stand-in frame reports the height the test names.
  function frameReporting(height: number) {
    return defineComponent({
      emits: ['content-height'],
      mounted() {
        this.$emit('content-height', height)
      },
      render: () => h('div', { class: 'frame-stub' }),
    })
  }

  beforeEach(() => {
    useBrowserRuntimeForTests()
    resetPopupQuestionForTests()
  })

  it.each([
    [100, '100px', ['我知道了']],
    [500, '360px', ['查看详情', '我知道了']],
    [20, '96px', ['我知道了']],
  ])('content %i px tall gives a %s body with %j', async (content, height, buttons) => {
    answerGets({ '/app/announcement/popup': envelope({ id: 7, title: '公告', contentHtml: '<p>x</p>' }) })
    const wrapper = mount(AnnouncementPopupHost, { global: { stubs: { SafeHtmlFrame: frameReporting(content), LottieIcon: true } } })
    await flushPromises()
    expect((wrapper.get('.announcement-popup__body').element as HTMLElement).style.height).toBe(height)
    expect(wrapper.findAll('.announcement-popup__actions button').map((b) => b.text())).toEqual(buttons)
    wrapper.unmount()
  })

  it('shows a popup once: not again for the same user, and asks only once per page life', async () => {
    const gets = answerGets({ '/app/announcement/popup': envelope({ id: 8, title: '公告', contentHtml: '<p>x</p>' }) })
    const first = mount(AnnouncementPopupHost, { global: { stubs: { SafeHtmlFrame: frameReporting(50), LottieIcon: true } } })
    await flushPromises()
    expect(first.find('[data-testid="announcement-popup"]').exists()).toBe(true)
    window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' }))
    await flushPromises()
    expect(first.find('[data-testid="announcement-popup"]').exists()).toBe(false)
    first.unmount()
    const again = mount(AnnouncementPopupHost, { global: { stubs: { SafeHtmlFrame: frameReporting(50), LottieIcon: true } } })
    await flushPromises()
    expect(gets).toHaveBeenCalledTimes(1)
    resetPopupQuestionForTests()
    const reload = mount(AnnouncementPopupHost, { global: { stubs: { SafeHtmlFrame: frameReporting(50), LottieIcon: true } } })
    await flushPromises()
    expect(reload.find('[data-testid="announcement-popup"]').exists()).toBe(false)
    again.unmount()
    reload.unmount()
  })
})

describe('the announcement banners', () => {
  const page = fakePageState()

  beforeEach(() => {
    page.install()
    const banners = ['b1', 'b2', 'b3'].map((id) => ({ id, title: `title ${id}`, coverUrl: `data:image/png;base64,${id}` }))
    vi.spyOn(announcementRepository, 'readCachedBanners').mockReturnValue(banners)
    vi.spyOn(announcementRepository, 'banners').mockResolvedValue(banners)
    vi.spyOn(announcementRepository, 'list').mockResolvedValue([])
  })
  afterEach(() => vi.useRealTimers())

  const shown = (wrapper: ReturnType<typeof mount>) => wrapper.get('.announcement-banner__card').attributes('data-banner-id')

  it('moves on every 4200 ms and wraps around', async () => {
    const wrapper = mount(AnnouncementListView)
    await flushPromises()
    expect(shown(wrapper)).toBe('b1')
    await vi.advanceTimersByTimeAsync(4199)
    expect(shown(wrapper)).toBe('b1')
    await vi.advanceTimersByTimeAsync(1)
    expect(shown(wrapper)).toBe('b2')
    await vi.advanceTimersByTimeAsync(8400)
    expect(shown(wrapper)).toBe('b1')
    wrapper.unmount()
  })

  it.each([
    ['the window is hidden', () => page.show('hidden')],
    ['another window is in front', () => page.focus(false)],
  ])('holds still, with no timer left running, while %s', async (_label, leave) => {
    const wrapper = mount(AnnouncementListView)
    await flushPromises()
    leave()
    expect(vi.getTimerCount()).toBe(0)
    await vi.advanceTimersByTimeAsync(60_000)
    expect(shown(wrapper)).toBe('b1')
    wrapper.unmount()
  })

  it('holds still while the pointer is over it', async () => {
    const wrapper = mount(AnnouncementListView)
    await flushPromises()
    await wrapper.get('.announcement-banner').trigger('mouseenter')
    await vi.advanceTimersByTimeAsync(20_000)
    expect(shown(wrapper)).toBe('b1')
    await wrapper.get('.announcement-banner').trigger('mouseleave')
    await vi.advanceTimersByTimeAsync(4200)
    expect(shown(wrapper)).toBe('b2')
    wrapper.unmount()
  })
})
