import { flushPromises, mount } from '@vue/test-utils'
import { describe, expect, it, vi } from 'vitest'
import { runtimeSecretConfig } from '@/core/runtimeConfig'
import WeatherMiniAppPanel from './WeatherMiniAppPanel.vue'
import { heroBackground, parseWeatherAnswer, serviceOrigin, temperatureText, weatherIconUrl, weatherWidgetRepository } from './weatherWidgetRepository'

const answer = (results: unknown[]) => JSON.stringify({ success: true, results })

describe('weather answers', () => {
  it('reads without a main block as unknown weather', () => {
    const snapshot = parseWeatherAnswer(200, answer([{ UIType: 'chart', data: [] }]))
    expect(snapshot.current).toMatchObject({ text: '未知', locationName: '', alarms: [] })
    expect(snapshot.forecast).toEqual([])
  })

  it('keeps "紫 外 线" and other index words, drops air quality, skips icon items for the value', () => {
    const snapshot = parseWeatherAnswer(
      200,
      answer([
        { UIType: 'carousel', data: [{ header: '紫 外 线', content: [{ type: 'ICON', text: 'uv' }, ' 强 '] }, { header: '空气质量', content: ['良'] }] },
        { UIType: 'carousel', data: [{ header: '穿衣指数', content: [{ type: 'text', text: '较冷', suffix: '，加衣' }] }, { header: '', content: ['x'] }] },
      ]),
    )
    expect(snapshot.indices).toEqual([
      { header: '紫 外 线', value: '强', iconCode: 'uv' },
      { header: '穿衣指数', value: '较冷，加衣', iconCode: '' },
    ])
  })

  it('reads malformed fields as empty and sizes from numbers or text', () => {
    const snapshot = parseWeatherAnswer(200, answer([{ UIType: ' main ', size: ['4', 2.9], data: [{ location: { x: 1 }, code: 'x', temperature: 25, today: null }] }, 7]))
    expect(snapshot.blocks).toHaveLength(1)
    expect(snapshot.blocks[0]).toMatchObject({ uiType: 'main', w: 4, h: 2 })
    expect(snapshot.current).toMatchObject({ locationName: '', codeNow: '', temperature: '25', todayLow: '' })
  })

  it.each([
    [500, '{}', '天气接口请求失败（500）'],
    [200, '[1,2]', '天气接口返回格式异常'],
    [200, JSON.stringify({ success: 'true', results: [{}] }), '天气接口请求失败'],
    [200, JSON.stringify({ success: true, results: [] }), '天气接口 results 为空'],
  ])('status %s with %s fails with %s', (status, body, message) => {
    expect(() => parseWeatherAnswer(status, body)).toThrow(message)
  })

  it('fails on a body that is not JSON with the parser error', () => {
    expect(() => parseWeatherAnswer(200, '<html>')).toThrow(SyntaxError)
  })

  it.each([
    ['7', 'linear-gradient(135deg, #6b87a8 0%, #4a5f7a 100%)'],
    ['x', 'linear-gradient(135deg, #4fa7ff 0%, #2c74ff 100%)'],
    ['40', 'linear-gradient(135deg, #4a5f7a 0%, #111827 100%)'],
  ])('code %s has the hero %s', (code, background) => {
    expect(heroBackground(code)).toBe(background)
  })

  it('puts the code into the icon address as one path segment', () => {
    expect(weatherIconUrl('4', 'https://icons.test/base')).toBe('https://icons.test/widget2/assets/img/chameleon/56/4.svg')
    expect(weatherIconUrl('../../x?y', 'https://icons.test')).toBe('https://icons.test/widget2/assets/img/chameleon/56/..%2F..%2Fx%3Fy.svg')
    expect(weatherIconUrl('', 'https://icons.test')).toBe('')
  })

  it.each([
    ['https://w.test/x', false, 'https://w.test'],
    ['http://w.test', false, ''],
    ['http://127.0.0.1:1', true, 'http://127.0.0.1:1'],
    ['javascript:1', true, ''],
    [undefined, true, ''],
  ])('service host %s (http allowed: %s) is %j', (host, allowHttp, expected) => {
    expect(serviceOrigin(host, allowHttp)).toBe(expected)
  })

  it.each([
    ['', '--'],
    ['25', '25°'],
    ['27°', '27°'],
  ])('temperature %j reads %s', (value, shown) => {
    expect(temperatureText(value)).toBe(shown)
  })
})

describe('weather panel', () => {
  it('two panels within 120 s make one request', async () => {
    runtimeSecretConfig.useConfigForTests({ baseUrls: ['https://api.test'], weatherWidgetHost: 'https://weather.test', weatherIconHost: 'https://icons.test', weatherWidgetKey: '5a1f0c3e-9b7d-4e21-8c4a-2f6d9e0b7a13' })
    weatherWidgetRepository.clearCache()
    const body = JSON.stringify({ success: true, results: [{ UIType: 'main', data: [{ location: '杭州', temperature: '25' }] }] })
    const fetch = vi.spyOn(globalThis, 'fetch').mockImplementation(async () => new Response(body, { status: 200 }))
    const item = { id: 'w', title: '天气', icon: '', description: '', entryType: 'app' as const, url: '', host: '', appId: 'weather', sort: 0, requiresLaunchTicket: false }
    const first = mount(WeatherMiniAppPanel, { props: { item } })
    await flushPromises()
    first.unmount()
    const second = mount(WeatherMiniAppPanel, { props: { item } })
    await flushPromises()
    expect(second.text()).toContain('杭州')
    expect(second.text()).toContain('25°')
    expect(fetch).toHaveBeenCalledTimes(1)
    expect(String(fetch.mock.calls[0][0])).toBe('https://weather.test/api/weather/5a1f0c3e-9b7d-4e21-8c4a-2f6d9e0b7a13?unit=c&language=zh-Hans&detected=zh-cn')
    second.unmount()
  })
})
