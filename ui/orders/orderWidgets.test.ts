import { describe, expect, it } from 'vitest'
import { mount } from '@vue/test-utils'
import { ServiceTypeIcon, ZonePicker } from '@/market'
import { packageFitsZone } from './packageTemplateRepository'
import { amountRangeProblem, customAmountCents, sanitizeCustomAmount, yuanAmountText } from './yuanAmount'

const zones = [
  { id: 'a', zoneName: 'QQ区' },
  { id: 'b', zoneName: '微信区' },
  { id: 'c', zoneName: '苹果区' },
]

describe('order widgets', () => {
  it.each([
    [1250, '¥12.50'],
    [-300, '-¥3.00'],
    [1, '¥0.01'],
    [1234567899, '¥12345678.99'],
    [Number.NaN, '¥0.00'],
    [null, '¥0.00'],
  ])('YuanAmount shows %s cents as %s', (cents, text) => {
    expect(yuanAmountText(cents)).toBe(text)
  })

  it.each([
    ['12.345x', '12.34', 1234],
    ['0', '0', null],
    ['12.', '12.', 1200],
    ['1.2.3', '1.23', 123],
    ['.5', '0.5', 50],
    ['abc', '', null],
  ])('the custom amount "%s" keeps "%s" (%s cents)', (typed, kept, cents) => {
    expect(sanitizeCustomAmount(typed)).toBe(kept)
    expect(customAmountCents(kept)).toBe(cents)
  })

  it.each([
    [50, '金额范围为 1.00 ~ 50000.00'],
    [100, null],
    [5000000, null],
    [99, '金额范围为 1.00 ~ 50000.00'],
    [5000001, '金额范围为 1.00 ~ 50000.00'],
  ])('an amount of %s cents against the policy: %s', (cents, problem) => {
    expect(amountRangeProblem(cents, { minCents: 100, maxCents: 5000000 })).toBe(problem)
  })

  it.each([
    [[], 'a', true],
    [['a', 'b'], 'b', true],
    [['a'], 'c', false],
    [['a'], '', true],
  ])('a package of zones %o fits zone "%s": %s', (zoneIds, zoneId, fits) => {
    expect(packageFitsZone({ zoneIds }, zoneId)).toBe(fits)
  })

  it('picks one zone in single mode and toggles in list order in multiple mode', async () => {
    const single = mount(ZonePicker, { props: { zones, modelValue: 'a' } })
    expect(single.attributes('role')).toBe('radiogroup')
    await single.findAll('button')[2].trigger('click')
    expect(single.emitted('update:modelValue')?.[0]).toEqual(['c'])

    const multi = mount(ZonePicker, { props: { zones, modelValue: ['c'], multiple: true, allShortcut: true, disabledIds: ['b'], disabledTitle: '未开通' } })
    expect(multi.attributes('role')).toBe('group')
    const buttons = multi.findAll('button')
    expect(buttons.map((b) => b.text())).toEqual(['全部', 'QQ区', '微信区', '苹果区'])
    expect(buttons[2].attributes('title')).toBe('未开通')
    await buttons[1].trigger('click')
    expect(multi.emitted('update:modelValue')?.[0]).toEqual([['a', 'c']])
    await buttons[2].trigger('click')
    expect(multi.emitted('update:modelValue')).toHaveLength(1)
    await buttons[0].trigger('click')
    expect(multi.emitted('update:modelValue')?.[1]).toEqual([['a', 'c']])
    await multi.setProps({ modelValue: ['a', 'c'] })
    await multi.findAll('button')[0].trigger('click')
    expect(multi.emitted('update:modelValue')?.[2]).toEqual([[]])
  })

  it('draws the service type picture with corners of 28 % of its size', () => {
    const icon = mount(ServiceTypeIcon, { props: { code: 'companion', size: 40 } })
    expect(icon.attributes('src')).toContain('companion')
    expect(icon.attributes('style')).toContain('border-radius: 11px')
    expect(mount(ServiceTypeIcon).attributes('src')).toContain('coaching')
  })
})
