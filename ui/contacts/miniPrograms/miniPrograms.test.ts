import { afterEach, describe, expect, it, vi } from 'vitest'
import { http, type HttpResponse } from '@/core/http'
import { embeddableUrl } from './embedPolicy'
import {
  isHiddenEntry,
  listEntries,
  matchMiniProgramEntry,
  miniProgramEntryKey,
  miniProgramRepository,
  readMiniProgramEntry,
  type MiniProgramEntry,
} from './miniProgramRepository'

const entry = (row: Record<string, unknown>): MiniProgramEntry => readMiniProgramEntry(row)
const reply = (data: unknown): HttpResponse => ({ data, status: 200, headers: {}, config: { url: '' } }) as HttpResponse

afterEach(() => miniProgramRepository.clearCache())

describe('listing', () => {
  it('leaves out untitled, ticketed, id-less apps, URL-less and unsafe web entries, and sorts stably', () => {
    const listed = listEntries([
      entry({ id: 'b', title: 'B', entryType: 'web', url: 'https://b.test/', sort: '2' }),
      entry({ id: 'a', title: 'A', entryType: 'APP', appId: 'weather', sort: 2 }),
      entry({ id: 'c', title: '', entryType: 'app', appId: 'x' }),
      entry({ id: 'd', title: 'D', entryType: 'web', url: 'https://d.test/', requiresLaunchTicket: 'YES' }),
      entry({ id: 'e', title: 'E', entryType: 'web', url: 'https://e.test/', authMode: ' workbench_ticket ' }),
      entry({ id: 'f', title: 'F', entryType: 'app', appId: '' }),
      entry({ id: 'g', title: 'G', entryType: 'web', url: '' }),
      entry({ id: 'h', title: 'H', entryType: 'web', url: 'javascript:alert(1)' }),
      entry({ id: 'i', title: 'I', entryType: 'web', url: 'data:text/html,x' }),
      entry({ id: 'j', title: 'J', sort: 1.9, url: 'https://j.test' }),
    ])
    expect(listed.map((e) => e.id)).toEqual(['j', 'b', 'a'])
  })

  it.each([
    ['https://x.test/p', false, 'https://x.test/p'],
    ['http://x.test/p', false, ''],
    ['http://x.test/p', true, 'http://x.test/p'],
    ['javascript:alert(1)', true, ''],
    ['data:text/html,hi', true, ''],
    ['blob:https://x.test/1', true, ''],
    ['file:///etc/passwd', true, ''],
    ['app://localhost/index.html', true, ''],
    ['/relative', true, ''],
  ])('embeds %s (http allowed: %s) as %j', (url, allowHttp, expected) => {
    expect(embeddableUrl(url, { allowHttp, appOrigin: 'app://localhost' })).toBe(expected)
  })

  it("never embeds a page of the app's own origin", () => {
    expect(embeddableUrl('https://app.test/x', { appOrigin: 'https://app.test' })).toBe('')
  })

  it('keys entries by id, else by type and app id or URL', () => {
    expect(miniProgramEntryKey(entry({ id: ' k ', url: 'https://x.test' }))).toBe('k')
    expect(miniProgramEntryKey(entry({ url: 'https://x.test' }))).toBe('web:https://x.test')
    expect(miniProgramEntryKey(entry({ entryType: 'app', appId: 'weather' }))).toBe('app:weather')
    expect(isHiddenEntry(entry({ appId: 'AI_ASSISTANT' }))).toBe(true)
  })
})

describe('matching a chat card', () => {
  const list = [
    entry({ id: '1', title: '开黑助手', entryType: 'web', url: 'https://x.test/app/?a=1', host: 'X.test' }),
    entry({ id: '2', title: '天气', entryType: 'app', appId: 'Weather' }),
  ]
  it.each([
    [{ url: 'https://x.test/app///?a=1#top' }, '1'],
    [{ url: 'https://x.test/app?a=1' }, '1'],
    [{ url: 'https://x.test/other', title: '开黑助手' }, '1'],
    [{ url: 'https://x.test/other', title: '别的' }, null],
    [{ entryType: 'app', appId: 'WEATHER' }, '2'],
    [{ entryType: 'app', appId: '' }, null],
  ])('%j matches %s', (record, expected) => {
    expect(matchMiniProgramEntry(list, record)?.id ?? null).toBe(expected)
  })
})

describe('repository', () => {
  it('asks once within five minutes and always when forced', async () => {
    const get = vi.spyOn(http, 'get').mockResolvedValue(reply({ code: 200, data: [{ id: 'a', title: 'A', entryType: 'app', appId: 'x' }] }))
    await miniProgramRepository.fetchEnabled()
    await miniProgramRepository.fetchEnabled()
    expect(get).toHaveBeenCalledTimes(1)
    await miniProgramRepository.fetchEnabled({ force: true })
    expect(get).toHaveBeenCalledTimes(2)
  })
  it.each([
    [{ code: 200, data: { rows: [] } }, '小程序接口 data 不是数组'],
    [{ code: '500', msg: '维护中' }, '维护中'],
    [{ code: 500, msg: ' ' }, '获取小程序列表失败'],
  ])('fails on %j with %s', async (answer, message) => {
    vi.spyOn(http, 'get').mockResolvedValue(reply(answer))
    await expect(miniProgramRepository.fetchEnabled({ force: true })).rejects.toThrow(message)
  })
})
