import { describe, expect, it } from 'vitest'
import {
  countUpText,
  normalizeHexColor,
  presetCoverUrl,
  providerCardBadges,
  providerServiceTypes,
  readOrderPolicy,
  readProviderRows,
  readPublicProvider,
  resolveProviderCover,
  responseTimeText,
  safePictureUrl,
} from './providerRecords'
import type { ProviderBadge } from './types'
import { momentThumbnail, reviewDate } from './providerProfile'

function badge(code: string, worn = false): ProviderBadge {
  return { code, badgeName: code, iconUrl: '', credentialLabel: '', userSummary: '', userDescription: '', obtainDescription: '', worn, rankCredentials: [] }
}

describe('order policy', () => {
  it('reads non-positive and unreadable numbers as the defaults, and a missing self-service flag as off', () => {
    const policy = readOrderPolicy({ acceptTimeoutHours: 0, payTimeoutHours: 'x', autoConfirmHours: 48 })
    expect(policy).toMatchObject({ acceptTimeoutHours: 24, payTimeoutHours: 24, autoConfirmHours: 48, reviewTimeoutDays: 7, hallTimeoutMinutes: 60, homeSelfService: false })
  })
  it.each([[true, true], ['true', false], [1, false]])('counts only exactly true as self service (%s)', (value, expected) => {
    expect(readOrderPolicy({ homeSelfService: value }).homeSelfService).toBe(expected)
  })
})

describe('covers', () => {
  it.each([
    ['a preset wins over a URL', 'sakura', 'https://cdn.test/c.png', '', presetCoverUrl('sakura')],
    ['"default" lets the URL win', 'default', 'https://cdn.test/c.png', '', 'https://cdn.test/c.png'],
    ['an unknown preset lets the URL win', 'nope', 'https://cdn.test/c.png', '', 'https://cdn.test/c.png'],
    ['the storage id alone names its preset', '', '', '2064607146458521602', presetCoverUrl('gold')],
    ['nothing gives the default picture', '', '', '', presetCoverUrl('default')],
  ])('%s', (_name, preset, url, storageId, expected) => {
    expect(resolveProviderCover(preset, url, storageId)).toBe(expected)
  })

  it('keeps a 19-digit storage id that arrived as text exact', () => {
    const provider = readPublicProvider({ publicUserId: 'P1', shop: { coverOssId: '2064607143199547393' } })
    expect(provider.coverUrl).toBe(presetCoverUrl('arena'))
  })

  it('drops cover URLs that are not http(s)', () => {
    const provider = readPublicProvider({ publicUserId: 'P1', shop: { coverUrl: 'javascript:alert(1)' } })
    expect(provider.coverUrl).toBe('')
  })
})

describe('card badges', () => {
  it('orders unworn badges by priority, drops "avatar", keeps three', () => {
    const shown = providerCardBadges(['platform', 'fun', 'avatar', 'gold', 'x'].map((code) => badge(code)))
    expect(shown.map((b) => b.code)).toEqual(['gold', 'fun', 'x'])
  })
  it('shows only the worn badges, in their order, when any is worn', () => {
    const shown = providerCardBadges([badge('gold'), badge('x', true), badge('platform', true), badge('fun')])
    expect(shown.map((b) => b.code)).toEqual(['x', 'platform'])
  })
})

describe('texts', () => {
  it.each([
    [null, '--'],
    [45, '45秒'],
    [90, '2分钟'],
    [3599, '1.0小时'],
    [36000, '10小时'],
  ])('response time %s reads %s', (seconds, expected) => {
    expect(responseTimeText(seconds)).toBe(expected)
  })

  it.each([
    ['12.5分', 0.5, '6.3分'],
    ['128单', 0.5, '64单'],
    ['暂无', 0.5, '暂无'],
    ['4.9', 1, '4.9'],
  ])('counts %s up to %s at %s', (text, progress, expected) => {
    expect(countUpText(text, progress)).toBe(expected)
  })
})

describe('bad input', () => {
  it('skips rows without a public id and keeps markup as plain text', () => {
    const rows = readProviderRows([{ displayName: 'x' }, 'text', { publicUserId: 'P2', displayName: '<img src=x onerror=alert(1)>' }])
    expect(rows).toHaveLength(1)
    expect(rows[0].displayName).toBe('<img src=x onerror=alert(1)>')
  })
  it.each([
    ['#abc', ''],
    ['7c3aed', '#7c3aed'],
    [' #7c3aed ', '#7c3aed'],
    ['0xFF7C3AED', '#7C3AED'],
    ['#0x1a2b3c', '#1a2b3c'],
    ['red;background:url(x)', ''],
    ['#12345', ''],
  ])('colour %s reads %s', (value, expected) => {
    expect(normalizeHexColor(value)).toBe(expected)
  })
  it.each([
    ['https://a.test/x.png', 'https://a.test/x.png'],
    ['/provider_covers/neon.svg', '/provider_covers/neon.svg'],
    ['//evil.test/x.png', ''],
    ['data:image/png;base64,xx', ''],
    ['file:///etc/passwd', ''],
  ])('picture %s reads %s', (value, expected) => {
    expect(safePictureUrl(value)).toBe(expected)
  })
  it('lists companion first, then coaching, then others', () => {
    const provider = readPublicProvider({ publicUserId: 'P', packages: [{ serviceType: 'other' }, { serviceType: 'COACHING' }, { serviceType: 'companion' }] })
    expect(providerServiceTypes(provider)).toEqual(['COMPANION', 'COACHING', 'OTHER'])
  })
})

describe('provider page tiles and dates', () => {
  const media = (kind: string, url: string, coverUrl: string) => ({ kind, url, coverUrl })
  it.each([
    ['a picture post shows its first picture', { mediaKind: '1', media: [media('1', 'p.png', '')] }, { url: 'p.png', video: false }],
    ['a picture with a cover shows the cover', { mediaKind: '1', media: [media('1', 'p.png', 'c.png')] }, { url: 'c.png', video: false }],
    ['a video post shows its cover', { mediaKind: '2', media: [media('2', 'v.mp4', 'c.png')] }, { url: 'c.png', video: true }],
    ['a video without a cover shows text only, never the video', { mediaKind: '2', media: [media('2', 'v.mp4', '')] }, null],
    ['a text post shows text only', { mediaKind: '0', media: [] }, null],
  ])('%s', (_name, moment, expected) => {
    expect(momentThumbnail({ id: 'm', content: '', ...moment })).toEqual(expected)
  })

  it.each([
    [new Date(2024, 0, 5, 23, 59), '2024-01-05'],
    [null, ''],
  ])('a review of %s is dated %s', (date, expected) => {
    expect(reviewDate(date)).toBe(expected)
  })
})
