import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { http } from '@/core/http'
import { createForbiddenWordService, DEFAULT_FORBIDDEN_TIP, normalizeForbiddenText } from './forbiddenWordService'

function answer(data: unknown) {
  return { data: { code: 200, msg: 'ok', data } } as never
}

describe('normalised text', () => {
  it.each([
    ['加我ＶＸ：abc', '加我vxabc'],
    ['v\u3000x', 'vx'],
    ['V-X!', 'vx'],
    ['微 信', '微信'],
    ['   ', ''],
  ])('%j → %j', (text, normalized) => {
    expect(normalizeForbiddenText(text)).toBe(normalized)
  })
})

describe('forbiddenWordService', () => {
  let now = 1_000_000
  let get: ReturnType<typeof vi.spyOn>
  beforeEach(() => {
    now = 1_000_000
    get = vi.spyOn(http, 'get')
  })
  afterEach(() => vi.restoreAllMocks())

  it('matches nothing before the first answer', () => {
    const service = createForbiddenWordService(() => now)
    expect(service.matches('vx')).toBe(false)
  })

  it.each(['ＶＸ：123', 'v\u3000x', 'add VX', '加我ＶＸ'])('matches %j against the word vx', async (text) => {
    get.mockResolvedValue(answer({ version: 'v1', changed: true, words: ['vx'], tip: 'tip' }))
    const service = createForbiddenWordService(() => now)
    await service.ensureFresh()
    expect(service.matches(text)).toBe(true)
    expect(service.matches('hello')).toBe(false)
  })

  it('normalises stored words, so one sent with capitals still matches', async () => {
    get.mockResolvedValue(answer({ version: 1, changed: true, words: [' WeiXin ', '', 7] }))
    const service = createForbiddenWordService(() => now)
    await service.ensureFresh()
    expect(service.matches('加 weixin')).toBe(true)
    expect(service.version).toBe('1')
  })

  it('keeps words and version when the list did not change, but takes the new tip', async () => {
    get.mockResolvedValueOnce(answer({ version: 'v1', changed: true, words: ['vx'], tip: 'first' }))
    const service = createForbiddenWordService(() => now)
    await service.ensureFresh()
    now += 700_000
    get.mockResolvedValueOnce(answer({ version: 'v2', changed: false, words: [], tip: 'second' }))
    await service.ensureFresh()
    expect(get).toHaveBeenLastCalledWith('/app/im/forbiddenWords', { params: { version: 'v1' } })
    expect(service.matches('vx')).toBe(true)
    expect(service.version).toBe('v1')
    expect(service.tip.value).toBe('second')
  })

  it('asks once for two opens within 10 minutes, and joins a request in flight', async () => {
    get.mockResolvedValue(answer({ version: 'v1', changed: true, words: ['vx'] }))
    const service = createForbiddenWordService(() => now)
    await Promise.all([service.ensureFresh(), service.ensureFresh()])
    now += 9 * 60_000
    await service.ensureFresh()
    expect(get).toHaveBeenCalledTimes(1)
    now += 2 * 60_000
    await service.ensureFresh()
    expect(get).toHaveBeenCalledTimes(2)
  })

  it.each([[null], ['words'], [[1, 2]], [42]])('an answer of %j changes nothing and asks again next time', async (data) => {
    get.mockResolvedValue(answer(data))
    const service = createForbiddenWordService(() => now)
    await service.ensureFresh()
    await service.ensureFresh()
    expect(service.tip.value).toBe(DEFAULT_FORBIDDEN_TIP)
    expect(get).toHaveBeenCalledTimes(2)
  })

  it('keeps the old list when a request fails', async () => {
    get.mockResolvedValueOnce(answer({ version: 'v1', changed: true, words: ['vx'] }))
    const service = createForbiddenWordService(() => now)
    await service.ensureFresh()
    now += 700_000
    get.mockRejectedValueOnce(new Error('network'))
    await service.ensureFresh()
    expect(service.matches('vx')).toBe(true)
  })
})
