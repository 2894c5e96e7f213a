import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { endSignedInHttp, startSignedInHttp } from '@/core/testServer'
import { setHttpTransport, type TransportRequest } from '@/core/http'
import { cardStateRepository, createBusinessCardStateCache, notifyOrderQuotesChanged, openHrWorkbench, openWorkbenchOrder, splitCardKey, type SplitCardRef } from './cardStates'

const tick = () => new Promise<void>((resolve) => setTimeout(resolve, 0))

function setup(options: { quotes?: (ids: string[]) => Promise<Map<string, string>>; splits?: (cards: SplitCardRef[]) => Promise<string[]> } = {}) {
  let now = 1_000_000
  const quoteCalls: string[][] = []
  const splitCalls: SplitCardRef[][] = []
  const cache = createBusinessCardStateCache({
    quoteStates: async (ids) => {
      quoteCalls.push(ids)
      return options.quotes ? options.quotes(ids) : new Map(ids.map((id) => [id, 'SENT']))
    },
    splitStates: async (cards) => {
      splitCalls.push(cards)
      return options.splits ? options.splits(cards) : cards.map(() => 'PENDING')
    },
    now: () => now,
  })
  return { cache, quoteCalls, splitCalls, advance: (ms: number) => (now += ms), now: () => now }
}

describe('businessCardStateCache batching', () => {
  it.each([
    [30, [30]],
    [50, [50]],
    [120, [50, 50, 20]],
  ])('%i quote cards rendered at once cause requests of %j ids', async (count, sizes) => {
    const t = setup()
    for (let i = 0; i < count; i++) t.cache.requestQuote(`q${i}`)
    for (let i = 0; i < count; i++) t.cache.requestQuote(`q${i}`)
    await tick()
    expect(t.quoteCalls.map((ids) => ids.length)).toEqual(sizes)
    expect(t.quoteCalls.flat()).toEqual(Array.from({ length: count }, (_, i) => `q${i}`))
    expect(t.cache.quote('q0')).toEqual({ label: '待支付', tone: 'active' })
  })

  it('keeps a left-out id as "" for 30 s: no chip and no new request', async () => {
    const t = setup({ quotes: async () => new Map([['a', 'PAID']]) })
    t.cache.requestQuote('a')
    t.cache.requestQuote('b')
    await tick()
    expect(t.cache.quote('a')).toEqual({ label: '已支付', tone: 'success' })
    expect(t.cache.quote('b')).toBeNull()
    t.advance(29_999)
    t.cache.requestQuote('b')
    await tick()
    expect(t.quoteCalls).toHaveLength(1)
    t.advance(1)
    t.cache.requestQuote('b')
    await tick()
    expect(t.quoteCalls).toEqual([['a', 'b'], ['b']])
    // A stale entry stays readable until it is replaced.
    expect(t.cache.quote('a')).toEqual({ label: '已支付', tone: 'success' })
  })

  it('ignores empty ids and split cards without an order or with slot 0', async () => {
    const t = setup()
    t.cache.requestQuote('  ')
    t.cache.requestSplit({ orderId: '', slotNo: 1 })
    t.cache.requestSplit({ orderId: 'o1', slotNo: 0 })
    await tick()
    expect(t.quoteCalls).toEqual([])
    expect(t.splitCalls).toEqual([])
    expect(t.cache.split({ orderId: 'o1', slotNo: 0 })).toBeNull()
  })

  it('aligns split states with the cards and keys them by order, slot, invitee and time', async () => {
    const t = setup({ splits: async (cards) => cards.map((card) => (card.slotNo === 1 ? 'ACCEPTED' : 'ORDER_CLOSED')) })
    const one = { orderId: 'o1', slotNo: 1, invitee: 'u9', invitedAt: 5 }
    const two = { orderId: 'o1', slotNo: 2 }
    t.cache.requestSplit(one)
    t.cache.requestSplit(two)
    await tick()
    expect(splitCardKey(one)).toBe('o1:1:u9:5')
    expect(splitCardKey(two)).toBe('o1:2::')
    expect(t.cache.split(one)).toEqual({ label: '已接受', tone: 'success' })
    expect(t.cache.split(two)).toEqual({ label: '订单已结束', tone: 'closed' })
  })

  it('caches nothing from a failed call and asks again on the next request', async () => {
    let fail = true
    const t = setup({
      quotes: async (ids) => {
        if (fail) throw new Error('offline')
        return new Map(ids.map((id) => [id, 'SENT']))
      },
    })
    t.cache.requestQuote('a')
    await tick()
    expect(t.cache.revision.value).toBe(0)
    fail = false
    t.cache.requestQuote('a')
    await tick()
    expect(t.quoteCalls).toHaveLength(2)
    expect(t.cache.quote('a')?.label).toBe('待支付')
  })
})

describe('businessCardStateCache invalidation', () => {
  it('does not raise the revision when nothing is cached', () => {
    const t = setup()
    t.cache.invalidate()
    expect(t.cache.revision.value).toBe(0)
  })

  it('does not cache an answer from before an invalidation, and lets a new request go out at once', async () => {
    const answers: ((states: Map<string, string>) => void)[] = []
    const t = setup({ quotes: () => new Promise((resolve) => answers.push(resolve)) })
    t.cache.requestQuote('q1')
    await tick()
    expect(answers).toHaveLength(1)
    // The user pays while the first answer is on its way.
    t.cache.invalidate()
    t.cache.requestQuote('q1')
    await tick()
    expect(answers).toHaveLength(2)
    answers[0](new Map([['q1', 'SENT']]))
    await tick()
    expect(t.cache.quote('q1')).toBeNull()
    answers[1](new Map([['q1', 'PAID']]))
    await tick()
    expect(t.cache.quote('q1')?.label).toBe('已支付')
    // The old answer's late clean-up must not have freed the new request's mark.
    t.cache.requestQuote('q1')
    await tick()
    expect(answers).toHaveLength(2)
  })

  it.each([
    ['SPLIT_ACCEPT', 3 * 60_000, false],
    ['SPLIT_ACCEPT', 60_000, true],
    ['QUOTE_PAID', 1_000, true],
    ['ORDER_ACCEPTED', 1_000, false],
    ['SPLIT_REJECT', -1, false],
  ])('a progress card %s aged %i ms clears the cache: %s', async (action, age, clears) => {
    const t = setup()
    t.cache.requestQuote('q1')
    await tick()
    const before = t.cache.revision.value
    const atMs = age < 0 ? 0 : t.now() - age
    for (let i = 0; i < 3; i++) t.cache.noteProgress({ orderId: 'o1', action, atMs })
    await tick()
    expect(t.cache.revision.value - before).toBe(clears ? 1 : 0)
    expect(t.cache.quote('q1') === null).toBe(clears)
  })
})

describe('cardStateRepository', () => {
  let requests: TransportRequest[] = []
  let answer: unknown = null

  beforeEach(() => {
    startSignedInHttp()
    requests = []
    setHttpTransport(async (request) => {
      requests.push(request)
      return { status: 200, headers: {}, bodyText: JSON.stringify(answer) }
    })
  })

  afterEach(() => {
    endSignedInHttp()
  })

  it('asks quote states with the ids joined and skips rows without id or status', async () => {
    answer = { code: 200, data: [{ quoteId: 'a', status: 'SENT' }, { quoteId: '', status: 'PAID' }, { quoteId: 'c', status: '' }] }
    const states = await cardStateRepository.quoteCardStates(['a', 'b', 'c'])
    expect([...states]).toEqual([['a', 'SENT']])
    const url = new URL(requests[0].url)
    expect(url.pathname).toBe('/app/order-quotes/card-states')
    expect(url.searchParams.get('ids')).toBe('a,b,c')
  })

  it.each([{ rows: [] }, 'SENT', null])('reads an answer that is no list (%j) as nothing', async (data) => {
    answer = { code: 200, data }
    expect((await cardStateRepository.quoteCardStates(['a'])).size).toBe(0)
    expect(await cardStateRepository.splitCardStates([{ orderId: 'o', slotNo: 1 }])).toEqual([])
  })

  it('makes no call for empty lists', async () => {
    await cardStateRepository.quoteCardStates([])
    await cardStateRepository.splitCardStates([])
    expect(requests).toHaveLength(0)
  })

  it('sends invitee and time only when present', async () => {
    answer = { code: 200, data: [{ state: 'PENDING' }, { state: 'INVALID' }] }
    const states = await cardStateRepository.splitCardStates([{ orderId: 'o', slotNo: 1, invitee: '', invitedAt: '' }, { orderId: 'o', slotNo: 2, invitee: 'u', invitedAt: 9 }])
    expect(states).toEqual(['PENDING', 'INVALID'])
    expect(JSON.parse(String(requests[0].body))).toEqual({ cards: [{ orderId: 'o', slotNo: 1 }, { orderId: 'o', slotNo: 2, invitee: 'u', invitedAt: 9 }] })
  })

  it('reads the viewer role in upper case and fails with the server message', async () => {
    answer = { code: 200, data: { viewerRole: 'order_service' } }
    expect(await cardStateRepository.serviceOrderViewer('a/b')).toEqual({ viewerRole: 'ORDER_SERVICE' })
    expect(new URL(requests[0].url).pathname).toBe('/app/service-orders/a%2Fb')
    answer = { code: 500, msg: '订单不存在' }
    await expect(cardStateRepository.serviceOrderViewer('x')).rejects.toThrow('订单不存在')
  })
})

describe('window events', () => {
  it('dispatches the three events with their details', () => {
    const seen: [string, unknown][] = []
    const listen = (name: string) => window.addEventListener(name, (event) => seen.push([name, (event as CustomEvent).detail ?? null]))
    listen('bv:open-workbench-order')
    listen('bv:open-hr-workbench')
    listen('bv:order-quotes-changed')
    openWorkbenchOrder('o-1')
    openHrWorkbench({ view: 'relation', id: '7' })
    notifyOrderQuotesChanged()
    expect(seen).toEqual([
      ['bv:open-workbench-order', { orderId: 'o-1' }],
      ['bv:open-hr-workbench', { view: 'relation', id: '7' }],
      ['bv:order-quotes-changed', null],
    ])
    vi.restoreAllMocks()
  })
})
