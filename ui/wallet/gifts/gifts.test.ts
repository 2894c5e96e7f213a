import { flushPromises, mount } from '@vue/test-utils'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { nextTick } from 'vue'
import { loadGiftReceivers, MAX_MEMBERS } from './giftReceivers'
import { closeGiftPicker, giftPickerSlot, openGiftPicker } from './giftRequests'
import type { GiftItem, GiftSendResult } from './giftRepository'
import { incomingGiftVisuals } from './incomingGifts'
import { attachOrderGiftEffectInbox, clearOrderGiftEffects, effectVisual, refreshOrderGiftEffects, setOrderGiftInboxDeps } from './orderGiftInbox'
import { clearRewardQueue, currentReward, finishReward, playReward, queuedRewards, rewardHeadline, rewardVisualFromGiftCard } from './rewardQueue'
import { rewardStageSize } from './rewardStage'
import { loadSvga, svgaCacheSize, clearSvgaCache, svgaDurationMs } from './svgaLoader'
import GiftPickerDialog from './GiftPickerDialog.vue'
import RewardAnimationHost from './RewardAnimationHost.vue'
import SvgaPlayer from './SvgaPlayer.vue'
import { giftRepository } from './giftRepository'

const giftCard = (fields: Record<string, unknown>) => JSON.stringify({ type: 'bv_gift', ver: 1, data: { giftName: '星光', ...fields } })

afterEach(() => {
  clearRewardQueue()
  vi.useRealTimers()
})

describe('reward queue', () => {
  it('plays the first of five at once, keeps three waiting and drops the second', () => {
    for (const name of ['1', '2', '3', '4', '5']) playReward({ name })
    expect(currentReward.value?.visual.name).toBe('1')
    expect(queuedRewards().map((visual) => visual.name)).toEqual(['3', '4', '5'])
    const first = currentReward.value!.id
    finishReward(first - 1)
    expect(currentReward.value?.visual.name).toBe('1')
    finishReward(first)
    expect(currentReward.value?.visual.name).toBe('3')
  })

  it.each([
    [{ quantity: 3 }, '星光 ×3'],
    [{ quantity: 1 }, '星光'],
  ])('names a gift card %j as %s', (fields, name) => {
    const visual = rewardVisualFromGiftCard({ kind: 'gift', giftNo: '', giftName: '星光', senderName: '阿九', receiverImUserId: '', pngUrl: '', svgaUrl: '', ...fields, quantity: fields.quantity })
    expect(visual.name).toBe(name)
    expect(rewardHeadline(visual)).toBe(`阿九 送出了 ${name}`)
    expect(visual).not.toHaveProperty('imageUrl')
  })
})

describe('reward layer', () => {
  beforeEach(() => vi.useFakeTimers())

  it('ends an SVGA of 48 frames at 24 fps after 3.5 s without an end event', async () => {
    const wrapper = mount(RewardAnimationHost, { global: { stubs: { SvgaPlayer: { template: '<canvas />', emits: ['loaded', 'finished', 'failed'] } } } })
    playReward({ name: 'a', svgaUrl: 'https://gifts.test/a.svga', imageUrl: 'https://gifts.test/a.png' })
    await nextTick()
    wrapper.findComponent(SvgaPlayer).vm.$emit('loaded', { aspectRatio: 1, durationMs: svgaDurationMs({ FPS: 24, frames: 48 }, 1) })
    vi.advanceTimersByTime(3499)
    expect(currentReward.value).not.toBeNull()
    vi.advanceTimersByTime(1)
    expect(currentReward.value).toBeNull()
    wrapper.unmount()
  })

  it('shows the picture for 1.8 s when the animation fails', async () => {
    const wrapper = mount(RewardAnimationHost, { global: { stubs: { SvgaPlayer: { template: '<canvas />', emits: ['loaded', 'finished', 'failed'] } } } })
    playReward({ name: 'a', svgaUrl: 'https://gifts.test/a.svga', imageUrl: 'https://gifts.test/a.png' })
    await nextTick()
    wrapper.findComponent(SvgaPlayer).vm.$emit('failed')
    await nextTick()
    expect(wrapper.find('img').attributes('src')).toBe('https://gifts.test/a.png')
    vi.advanceTimersByTime(1799)
    expect(currentReward.value).not.toBeNull()
    vi.advanceTimersByTime(1)
    expect(currentReward.value).toBeNull()
    wrapper.unmount()
  })

  it('never loads an animation that is not a web address', async () => {
    const wrapper = mount(RewardAnimationHost)
    playReward({ name: 'a', svgaUrl: 'javascript:alert(1)', imageUrl: 'https://gifts.test/a.png' })
    await nextTick()
    expect(wrapper.find('canvas').exists()).toBe(false)
    expect(wrapper.find('img').exists()).toBe(true)
    wrapper.unmount()
  })

  it.each([
    [1280, 800, 1, { width: 496, height: 496 }],
    [400, 800, 1, { width: 400, height: 400 }],
    [1280, 800, 2, { width: 720, height: 360 }],
    [1280, 800, 0, { width: 496, height: 496 }],
  ])('stage in a %i×%i window at ratio %f', (w, h, ratio, size) => {
    expect(rewardStageSize(w, h, ratio)).toEqual(size)
  })
})

describe('animation files', () => {
  afterEach(clearSvgaCache)

  it('keeps twelve parsed files, forgets failures and refuses other schemes', async () => {
    const lib = { download: vi.fn(async (url: string) => (url.includes('bad') ? Promise.reject(new Error('404')) : new ArrayBuffer(4))), parse: vi.fn(async () => ({ videoSize: { width: 2, height: 1 }, FPS: 24, frames: 48 })) }
    for (let i = 0; i < 14; i += 1) await loadSvga(`https://gifts.test/${i}.svga`, async () => lib)
    expect(svgaCacheSize()).toBe(12)
    await expect(loadSvga('https://gifts.test/bad.svga', async () => lib)).rejects.toThrow()
    await flushPromises()
    expect(svgaCacheSize()).toBeLessThanOrEqual(12)
    await expect(loadSvga('https://gifts.test/bad.svga', async () => lib)).rejects.toThrow()
    expect(lib.download.mock.calls.filter(([url]) => url.includes('bad'))).toHaveLength(2)
    await expect(loadSvga('file:///etc/passwd', async () => lib)).rejects.toThrow()
    expect(lib.download).not.toHaveBeenCalledWith('file:///etc/passwd')
  })
})

describe('gift receivers', () => {
  it('lists at most 2000 of 2500 members, without the user, each once', async () => {
    const members = Array.from({ length: 2500 }, (_, i) => ({ userID: i === 7 ? 'me' : `u${i % 2400}`, nick: `n${i}`, nameCard: '', avatar: '', role: '', muteTime: 0 }))
    const page = vi.fn(async (_group: string, count: number, offset: number | string) => {
      const start = Number(offset)
      return { list: members.slice(start, start + count), nextSeq: String(start + count), finished: start + count >= members.length }
    })
    const loaded = await loadGiftReceivers('g', 'me', page)
    expect(loaded).toHaveLength(MAX_MEMBERS)
    expect(loaded!.some((member) => member.imUserId === 'me')).toBe(false)
    expect(new Set(loaded!.map((member) => member.imUserId)).size).toBe(MAX_MEMBERS)
  })

  it('stops when the position does not move', async () => {
    const page = vi.fn(async () => ({ list: [{ userID: 'a', nick: '', nameCard: '', avatar: '', role: '', muteTime: 0 }], nextSeq: '0', finished: false }))
    expect(await loadGiftReceivers('g', 'me', page)).toEqual([{ imUserId: 'a', displayName: 'a', avatar: '' }])
    expect(page).toHaveBeenCalledTimes(1)
  })
})

describe('gift picker', () => {
  const gift: GiftItem = { id: '3', giftCode: 'star', name: '星光', pngUrl: '', svgaUrl: '', assetKind: 'SVGA', priceCents: 1000 }
  const result: GiftSendResult = { giftNo: 'G1', giftName: '星光', totalCents: 1000, customElemData: giftCard({ giftNo: 'G1' }) }

  it('resends a pending gift without paying again and reports an undelivered close', async () => {
    vi.spyOn(giftRepository, 'list').mockResolvedValue([gift])
    const send = vi.fn()
    const deliver = vi.fn().mockRejectedValueOnce(new Error('offline')).mockResolvedValueOnce(undefined)
    const wrapper = mount(GiftPickerDialog, { attachTo: document.body, global: { stubs: { FundPasswordDialog: true } } })
    const outcome = openGiftPicker({ receiverName: '阿九', pending: { gift, result }, send, deliver })
    await flushPromises()
    await wrapper.find('[data-testid="gift-resend"]').trigger('click')
    await flushPromises()
    expect(wrapper.find('[data-testid="gift-pending"]').exists()).toBe(true)
    await wrapper.find('[data-testid="gift-resend"]').trigger('click')
    await flushPromises()
    expect(await outcome).toEqual({ gift, result, delivered: true })
    expect(send).not.toHaveBeenCalled()
    expect(deliver).toHaveBeenCalledTimes(2)

    const second = openGiftPicker({ receiverName: '阿九', pending: { gift, result }, send, deliver: vi.fn().mockRejectedValue(new Error('x')) })
    await flushPromises()
    await wrapper.find('[aria-label="关闭"]').trigger('click')
    expect(await second).toEqual({ gift, result, delivered: false })
    expect(giftPickerSlot.value).toBeNull()
    wrapper.unmount()
    closeGiftPicker(null)
  })
})

describe('order gift inbox', () => {
  const effect = (giftNo: string, rating = 5) => ({ giftNo, senderName: '', rating, customElemData: giftCard({ giftName: '比心' }) })
  afterEach(() => {
    setOrderGiftInboxDeps(null)
    clearOrderGiftEffects()
  })

  it('plays newest last, once per page, and marks them shown', async () => {
    const played: string[] = []
    const pending = vi.fn(async () => [effect('b'), effect('a', 0)])
    const markShown = vi.fn(async () => {})
    setOrderGiftInboxDeps({ pending, markShown, play: (visual) => played.push(`${visual.headline}|${visual.subline}`), signedIn: () => true, hidden: () => false })
    await refreshOrderGiftEffects()
    await refreshOrderGiftEffects()
    expect(played).toEqual(['老板 送你「比心」|感谢你这一单的用心服务', '老板 送你「比心」|5 星好评 · 感谢你这一单的用心服务'])
    expect(markShown).toHaveBeenCalledTimes(1)
    expect(effectVisual(effect('c', 4)).subline).toBe('4 星好评 · 感谢你这一单的用心服务')
  })

  it('asks nothing without an access token and throttles focus and visibility to one refresh in 3 s', async () => {
    const pending = vi.fn(async () => [])
    let signedIn = false
    setOrderGiftInboxDeps({ pending, markShown: vi.fn(), play: vi.fn(), signedIn: () => signedIn, hidden: () => false })
    await refreshOrderGiftEffects()
    expect(pending).not.toHaveBeenCalled()
    signedIn = true
    let now = 0
    const detach = attachOrderGiftEffectInbox(() => now)
    await flushPromises()
    expect(pending).toHaveBeenCalledTimes(1)
    now = 3000
    window.dispatchEvent(new Event('focus'))
    await flushPromises()
    now = 4000
    document.dispatchEvent(new Event('visibilitychange'))
    await flushPromises()
    expect(pending).toHaveBeenCalledTimes(2)
    detach()
  })
})

describe('incoming gifts', () => {
  const message = (fields: Record<string, unknown>) => ({ conversationID: 'GROUPg', isSelf: false, customData: giftCard({}), ...fields })
  it.each([
    ['a one-to-one gift', { customData: giftCard({ receiverImUserId: '' }), conversationID: 'C2Cx' }, 1],
    ['a group gift to me', { customData: giftCard({ receiverImUserId: 'me' }), conversationID: 'GROUPother' }, 1],
    ['a group gift to another in the open group', { customData: giftCard({ receiverImUserId: 'you' }) }, 1],
    ['a group gift to another elsewhere', { customData: giftCard({ receiverImUserId: 'you' }), conversationID: 'GROUPother' }, 0],
    ['my own gift', { isSelf: true }, 0],
    ['a silently deleted gift', { isSilentDeleted: true }, 0],
    ['a text', { customData: '' }, 0],
  ])('%s', (_name, fields, count) => {
    expect(incomingGiftVisuals([message(fields)], 'me', 'GROUPg')).toHaveLength(count)
  })
})
