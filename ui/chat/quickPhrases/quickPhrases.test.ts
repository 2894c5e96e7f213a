import { afterEach, describe, expect, it, vi } from 'vitest'
import { chooseOutcome, fillVariables, initialRole, readQuickPhrasePanel, slashEntries, type QuickPhrase } from './quickPhraseRules'
import { createPhraseImages } from './phraseImages'
import { createQuickPhraseStore, quickPhraseRepository } from './quickPhraseStore'

const phrase = (id: string, content: string, extra: Partial<QuickPhrase> = {}): QuickPhrase => ({ id, content, category: null, version: null, imageOssIds: [], imageUrls: [], ...extra })

describe('quick phrase variables', () => {
  it.each([
    ['{对方昵称}你好', { 对方昵称: '小明' }, '小明你好', []],
    ['{对方昵称}你好', {}, '{对方昵称}你好', ['对方昵称']],
    ['{客服}请稍等', {}, '{客服}请稍等', []],
    ['{订单号}{订单号}{游戏}', { 游戏: '峡谷' }, '{订单号}{订单号}峡谷', ['订单号']],
    ['{abc}{对方昵称的名字太长了吧}', {}, '{abc}{对方昵称的名字太长了吧}', []],
  ])('%s with %j', (content, variables, text, missing) => {
    expect(fillVariables(content, variables)).toEqual({ text, missing })
  })

  it.each([
    ['sends a filled phrase', phrase('1', '{对方昵称}你好'), false, { kind: 'send', text: '小明你好', imageUrls: [] }],
    ['fills one with a missing variable', phrase('2', '订单{订单号}', { imageUrls: ['https://x/a.png'], imageOssIds: ['9'] }), false, { kind: 'fill', text: '订单{订单号}', notice: '订单号无法自动填写，请修改后发送；图片未发送，直接点这条快捷语可连同图片一起发' }],
    ['sends an image-only phrase as images', phrase('3', '', { imageUrls: ['https://x/a.png'], imageOssIds: ['9'] }), false, { kind: 'send', text: '', imageUrls: ['https://x/a.png'] }],
    ['fills on request without a notice', phrase('4', '好的'), true, { kind: 'fill', text: '好的', notice: null }],
    ['does nothing for an empty phrase', phrase('5', ''), false, { kind: 'none' }],
  ])('%s', (_name, p, fill, outcome) => {
    expect(chooseOutcome(p, { 对方昵称: '小明' }, fill)).toEqual(outcome)
  })
})

describe('quick phrase panel', () => {
  const panel = readQuickPhrasePanel({
    roles: [
      { roleType: 'ORDER_SERVICE', label: '客服', platform: [{ id: 1, content: '你好' }, { id: 2, content: '订单已处理' }], personal: [{ id: 7, content: '我的你好' }] },
      { roleType: 'USER', label: '我', platform: [{ id: 1, content: '你好' }, { id: 3, content: '开黑吗' }], personal: [] },
      { roleType: '', label: 'x' },
    ],
    variables: { 对方昵称: '  ', 我的昵称: '阿星' },
    personalLimit: 0,
  })

  it('reads defaults and drops blank variables', () => {
    expect(panel).toMatchObject({ personalLimit: 50, maxLength: 500, maxImages: 3, variables: { 我的昵称: '阿星' }, variableNames: ['对方昵称', '我的昵称', '订单号', '游戏'] })
    expect(panel.roles.map((r) => r.roleType)).toEqual(['ORDER_SERVICE', 'USER'])
  })

  it('lists each id once over two roles in the slash list, personal first', () => {
    expect(slashEntries(panel, '').map((e) => [e.phrase.id, e.role.roleType, e.personal])).toEqual([
      ['7', 'ORDER_SERVICE', true],
      ['1', 'ORDER_SERVICE', false],
      ['2', 'ORDER_SERVICE', false],
      ['3', 'USER', false],
    ])
    expect(slashEntries(panel, '你好').map((e) => e.phrase.id)).toEqual(['7', '1'])
  })

  it('keeps at most 30 slash entries', () => {
    const many = readQuickPhrasePanel({ roles: [{ roleType: 'A', platform: Array.from({ length: 40 }, (_, i) => ({ id: i + 1, content: `p${i}` })) }] })
    expect(slashEntries(many, '')).toHaveLength(30)
  })

  it.each([
    [{ defaultRole: 'USER' }, 'ORDER_SERVICE', 'USER'],
    [{ defaultRole: 'GONE' }, 'USER', 'USER'],
    [{ defaultRole: null }, 'GONE', 'ORDER_SERVICE'],
  ])('initial role with %j and remembered %s', (extra, remembered, expected) => {
    expect(initialRole({ ...panel, ...extra }, remembered)).toBe(expected)
  })
})

describe('quick phrase store', () => {
  afterEach(() => vi.restoreAllMocks())

  it('restores the old order in the cached panels when the reorder fails, and sends it again', async () => {
    const store = createQuickPhraseStore()
    const a = phrase('a', 'A')
    const b = phrase('b', 'B')
    vi.spyOn(quickPhraseRepository, 'panel').mockResolvedValue(readQuickPhrasePanel({ roles: [{ roleType: 'USER', personal: [{ id: 'a', content: 'A' }, { id: 'b', content: 'B' }] }] }))
    await store.load('C2Cx', 'c2c', 'x')
    const sort = vi.spyOn(quickPhraseRepository, 'sort').mockRejectedValueOnce(new Error('调整顺序失败')).mockResolvedValueOnce()
    await expect(store.sortPersonal('USER', [b, a], [a, b])).rejects.toThrow('调整顺序失败')
    expect(store.cached('C2Cx')?.roles[0].personal.map((p) => p.id)).toEqual(['a', 'b'])
    expect(sort.mock.calls.map((call) => call[1])).toEqual([
      ['b', 'a'],
      ['a', 'b'],
    ])
  })

  it('shares one panel request per conversation and forgets panels on reset', async () => {
    const store = createQuickPhraseStore()
    const panel = vi.spyOn(quickPhraseRepository, 'panel').mockResolvedValue(readQuickPhrasePanel({ roles: [] }))
    await Promise.all([store.load('C2Cx', 'c2c', 'x'), store.load('C2Cx', 'c2c', 'x')])
    expect(panel).toHaveBeenCalledTimes(1)
    store.reset()
    expect(store.cached('C2Cx')).toBeNull()
  })
})

describe('quick phrase pictures', () => {
  const file = (size: number, name = 'a.png') => new File([new Uint8Array(size)], name, { type: 'image/png' })
  const setup = (answer: { ossId: string; url: string } | Error) => {
    const notes: string[] = []
    const images = createPhraseImages({
      upload: async () => {
        if (answer instanceof Error) throw answer
        return answer
      },
      compact: async (f) => f,
      notify: (t) => notes.push(t),
      createUrl: () => 'blob:x',
      revokeUrl: () => {},
    })
    return { images, notes }
  }

  it.each([
    ['a picture above 5 MiB is refused with its size', file(6 * 1024 * 1024 + 100 * 1024), { ossId: '5', url: 'u' }, '单张图片不能超过 5MB，当前 6.1MB'],
    ['an upload answering resource id "0" is refused', file(10), { ossId: '0', url: 'u' }, '上传返回的资源编号无效，请重新上传'],
    ['a failed upload shows its message', file(10), new Error('网络异常'), '网络异常'],
  ])('%s', async (_name, picked, answer, note) => {
    const { images, notes } = setup(answer)
    images.add([picked], 3)
    await vi.waitFor(() => expect(notes).toEqual([note]))
    expect(images.images[0].failed).toBe(true)
    expect(images.blocker('text')).toBe('有图片上传失败，请重试或删除')
  })

  it('keeps only what fits and says so', async () => {
    const { images, notes } = setup({ ossId: '7', url: 'u' })
    images.add([file(1), file(1), file(1), file(1)], 3)
    expect(images.images).toHaveLength(3)
    expect(notes).toEqual(['每条快捷语最多 3 张图片，已保留前 3 张'])
    await vi.waitFor(() => expect(images.blocker('')).toBe(''))
    images.add([file(1)], 3)
    expect(notes.at(-1)).toBe('每条快捷语最多 3 张图片')
  })
})
