import { flushPromises, mount } from '@vue/test-utils'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import type { ChatMessage } from '@/im'
import { businessCardStateCache, cardStateRepository, orderQuoteRepository } from '@/orders'
import { parseBrenvoBusinessCard, type BusinessCard, type MomentCard, type OrderQuoteCard } from '@/wallet'
import BusinessCardBubble from '../bubbles/BusinessCardBubble.vue'
import { cardActionText, cardHead, gameColorCss, momentFooter, quoteAmount, quoteDescription, splitLines } from './businessCardView'

const card = (type: string, data: Record<string, unknown>) => parseBrenvoBusinessCard(JSON.stringify({ type, ver: 1, data })) as BusinessCard
const quote = (data: Record<string, unknown>) => card('bv_order_quote', { quoteId: 'q1', title: '上分', ...data }) as OrderQuoteCard

describe('business card texts', () => {
  it.each([
    [{ quoteNo: '123456' }, ''],
    [{ quoteNo: 'QT2026abcdef' }, 'No.abcdef'],
  ])('a quote numbered %j shows %j', (data, number) => {
    expect(cardHead(quote(data), null)?.number).toBe(number)
  })

  it.each([
    [{ quoteKind: 'PACKAGE', issuerType: 'PROVIDER' }, '大神套餐'],
    [{ quoteKind: 'package', issuerType: 'CS' }, '客服推荐套餐'],
    [{ issuerType: 'PROVIDER' }, '自定义订单'],
    [{}, '客服报价'],
  ])('a quote %j is labelled %s', (data, label) => {
    expect(cardHead(quote(data), null)?.label).toBe(label)
  })

  it.each([
    ['REQUESTED', true, 'beans', '88.50'],
    ['REQUESTED', false, 'yuan', '¥88.50'],
    ['SENT', false, 'beans', '88.50'],
    ['SENT', true, 'yuan', '¥88.50'],
  ])('a quote in %s viewed by its sender=%s shows %s %s', (status, own, form, text) => {
    expect(quoteAmount(quote({ status, amount: '88.5' }), own)).toMatchObject({ form, text })
  })

  it.each([['abc'], ['1.005'], ['']])('hides an amount that is no exact number (%j)', (amount) => {
    expect(quoteAmount(quote({ amount }), true)).toBeNull()
  })

  it.each([
    ['¥ 88.50', '88.5', ''],
    ['¥90', '88.5', '¥90'],
    ['打野位', '88.5', '打野位'],
    ['¥88.50', 'abc', '¥88.50'],
  ])('content %j with amount %j describes as %j', (content, amount, shown) => {
    expect(quoteDescription(quote({ content, amount }))).toBe(shown)
  })

  it('reads live states into chips, dimmed when closed, and "查看并回应" while a split waits', () => {
    expect(cardHead(quote({}), { label: '已取消', tone: 'closed' })).toMatchObject({ chip: '已取消', tone: 'closed' })
    expect(cardHead(quote({}), null)).toMatchObject({ chip: '', tone: 'active' })
    const split = card('bv_order_split', { orderId: 'o1', percent: '30', slotNo: 2, gameName: '王者', ownerName: '江河', estimate: '36.00' })
    expect(cardHead(split, null)).toMatchObject({ label: '订单分份邀请', number: '第 2 份' })
    expect(splitLines(split as never)).toEqual({ title: '订单', origin: '王者 · 来自 江河', share: '分得 30% · 预计 ¥36.00' })
    expect(cardActionText(split, null)).toBe('查看并回应')
    expect(cardActionText(split, { label: '已接受', tone: 'success' })).toBe('查看详情')
    const progress = card('bv_order_progress', { orderId: 'o1', title: 't', orderNo: 'SO20261216ABC123', status: 'DISPUTE', action: 'GROUP_CREATED' })
    expect(cardHead(progress, null)).toEqual({ symbol: 'people', label: '订单进度', number: 'No.ABC123', chip: '纠纷中', tone: 'danger' })
    expect(cardActionText(progress, null)).toBe('查看订单详情')
  })

  it.each([
    ['FF112233', '#112233FF'],
    ['#a1b2c3', '#a1b2c3'],
    ['12345', ''],
    ['zzzzzz', ''],
  ])('game colour %s is drawn as %j', (value, css) => {
    expect(gameColorCss(value)).toBe(css)
  })

  it.each([
    [{ gameName: '王者', mediaCount: 3, mediaKind: '1' }, '王者社区 · 3 张图'],
    [{ mediaCount: 1, mediaKind: '2' }, '社区 · 1 个视频'],
    [{ gameName: '原神', mediaCount: 0 }, '原神社区'],
  ])('moment footer of %j is %s', (data, text) => {
    expect(momentFooter(card('bv_moment', { momentId: 'm1', ...data }) as MomentCard)).toBe(text)
  })
})

const message = (data: Record<string, unknown>, fields: Partial<ChatMessage> = {}): ChatMessage =>
  ({ messageID: 'm1', type: 'TIMCustomElem', customData: JSON.stringify({ type: 'bv_order_quote', ver: 1, data }), isSelf: true, status: 'success', timestampMs: 0, rawMessage: {}, ...fields }) as ChatMessage

describe('BusinessCardBubble', () => {
  beforeEach(() => {
    vi.useFakeTimers()
    businessCardStateCache.reset()
  })
  afterEach(() => {
    vi.useRealTimers()
  })

  async function mounted(data: Record<string, unknown>, fields: Partial<ChatMessage> = {}, state = 'SENT') {
    vi.spyOn(cardStateRepository, 'quoteCardStates').mockImplementation(async (ids) => new Map(ids.map((id) => [id, state])))
    const wrapper = mount(BusinessCardBubble, { props: { message: message({ quoteId: 'q1', title: '上分', amount: '10', ...data }, fields), conversationKind: 'c2c' } })
    await vi.advanceTimersByTimeAsync(0)
    await flushPromises()
    return wrapper
  }

  it('arms the withdrawal for 3 s and withdraws on the second press', async () => {
    const cancel = vi.spyOn(orderQuoteRepository, 'cancelById').mockResolvedValue({} as never)
    const changed = vi.fn()
    window.addEventListener('bv:order-quotes-changed', changed)
    const wrapper = await mounted({})
    const button = () => wrapper.get('[data-testid="quote-withdraw"]')
    expect(button().text()).toBe('撤回')
    await button().trigger('click')
    expect(button().text()).toBe('确认撤回？')
    await vi.advanceTimersByTimeAsync(3_000)
    expect(button().text()).toBe('撤回')
    await button().trigger('click')
    await vi.advanceTimersByTimeAsync(2_999)
    await button().trigger('keydown', { key: 'Enter' })
    await flushPromises()
    expect(cancel).toHaveBeenCalledWith('q1')
    expect(changed).toHaveBeenCalledTimes(1)
    window.removeEventListener('bv:order-quotes-changed', changed)
    wrapper.unmount()
  })

  it.each([
    ['another’s card', { isSelf: false }, 'SENT'],
    ['a paid card', {}, 'PAID'],
  ])('offers no withdrawal on %s', async (_name, fields, state) => {
    const wrapper = await mounted({}, fields, state)
    expect(wrapper.find('[data-testid="quote-withdraw"]').exists()).toBe(false)
    wrapper.unmount()
  })

  it('shows card texts as text', async () => {
    const wrapper = await mounted({ title: '<img src=x onerror=alert(1)>' })
    expect(wrapper.find('img[src="x"]').exists()).toBe(false)
    expect(wrapper.text()).toContain('<img src=x onerror=alert(1)>')
    wrapper.unmount()
  })
})
