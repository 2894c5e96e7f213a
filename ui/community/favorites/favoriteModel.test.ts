import { describe, expect, it } from 'vitest'
import { countsAfterDelete, createTimeOf, favoriteTimeText, mapMessageFavorite, openRefusal, senderOf, summaryOf, transferText, voiceBars } from './favoriteModel'

const favorite = (fields: Record<string, unknown>) => mapMessageFavorite({ id: '1', elemType: 1, ...fields })

describe('message favourites', () => {
  it.each([
    [23, 14],
    [1, 10],
    [0, 10],
    [null, 10],
    [5, 10],
    [6, 11],
    [49, 19],
    [500, 19],
    [-8, 10],
  ])('draws %s seconds of voice as %i bars, heights cycling', (duration, count) => {
    const bars = voiceBars(duration as number | null)
    expect(bars).toHaveLength(count)
    expect(bars.length).toBeGreaterThanOrEqual(9)
    expect(bars.length).toBeLessThanOrEqual(19)
    expect(bars.slice(0, 8)).toEqual([5, 10, 14, 18, 12, 16, 9, 5])
  })

  it.each([
    [{ elemType: 1, textContent: '你好' }, '你好'],
    [{ elemType: 1 }, '文本'],
    [{ elemType: 4, duration: 7 }, '语音 7″'],
    [{ elemType: 4 }, '语音'],
    [{ elemType: 5, duration: 12 }, '视频 12s'],
    [{ elemType: 6, fileName: 'a.pdf' }, 'a.pdf'],
    [{ elemType: 7, locationDesc: '网咖' }, '网咖'],
    [{ elemType: 9 }, '消息'],
    [{ elemType: 3, summary: '<b>x</b>' }, '<b>x</b>'],
  ])('summarises %j as %s', (fields, text) => {
    expect(summaryOf(favorite(fields))).toBe(text)
  })

  it.each([
    ['0', '转存中'],
    ['2', '转存失败'],
    ['1', '已转存'],
    ['', '已转存'],
  ])('reads transfer status %j as %s', (status, text) => {
    expect(transferText(favorite({ elemType: 3, transferStatus: status }))).toBe(text)
  })

  it.each([
    [{ elemType: 5, transferStatus: '2', mediaUrl: 'https://m/v.mp4' }, '内容转存失败，暂时无法打开'],
    [{ elemType: 3 }, '当前图片预览不可用'],
    [{ elemType: 5 }, '当前视频预览不可用'],
    [{ elemType: 4 }, '当前语音预览不可用'],
    [{ elemType: 6 }, '当前文件另存为不可用'],
    [{ elemType: 3, originMediaUrl: 'https://chat/a.jpg' }, ''],
  ])('refuses to open %j with %j', (fields, reason) => {
    expect(openRefusal(favorite(fields))).toBe(reason)
  })

  it.each([
    [{ fromUserId: 'u1', fromName: '' }, undefined, 'u1', 'U'],
    [{ fromUserId: '', fromName: '' }, undefined, '未知用户', 'U'],
    [{ fromUserId: 'u1', fromName: '小王' }, undefined, '小王', '小'],
    [{ fromUserId: 'u1', fromName: '小王' }, { nick: 'amy', avatar: 'https://a/p.png' }, 'amy', 'A'],
  ])('names the sender of %j (profile %j) %s with letter %s', (fields, profile, name, letter) => {
    const sender = senderOf(favorite(fields), profile)
    expect(sender.name).toBe(name)
    expect(sender.letter).toBe(letter)
  })

  it('lowers the total and the type count after a delete, never below zero', () => {
    const counts = { total: 5, text: 1, image: 1, video: 0, file: 3 }
    expect(countsAfterDelete(counts, 3)).toEqual({ total: 4, text: 1, image: 0, video: 0, file: 3 })
    expect(countsAfterDelete(counts, 5)).toEqual({ total: 4, text: 1, image: 1, video: 0, file: 3 })
    expect(countsAfterDelete(counts, 7)).toEqual({ total: 4, text: 1, image: 1, video: 0, file: 3 })
    expect(countsAfterDelete(null, 3)).toBeNull()
  })

  it.each([
    [1_700_000_000_000, 1_700_000_000_000],
    [-5, 0],
    ['1700000000000', 1_700_000_000_000],
    ['2026-01-02T03:04:05Z', Date.parse('2026-01-02T03:04:05Z')],
    ['later', 0],
    [null, 0],
  ])('reads the creation time %j as %d', (value, ms) => {
    expect(createTimeOf(value)).toBe(ms)
  })

  it('shows the year only for another year', () => {
    const now = new Date(2026, 5, 1, 12, 0)
    expect(favoriteTimeText(new Date(2026, 2, 4, 9, 5).getTime() / 1000, now)).toBe('03-04 09:05')
    expect(favoriteTimeText(new Date(2025, 11, 31, 23, 59).getTime() / 1000, now)).toBe('2025-12-31 23:59')
  })
})
