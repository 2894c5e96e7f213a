import { describe, expect, it } from 'vitest'
import { packageFitsZone, readPackageTemplates } from './packageTemplateRepository'

describe('platform package records', () => {
  it.each([
    ['a decimal text', '25.50', 2550],
    ['a number the JSON reader made binary', 19.9, 1990],
    ['a text with one decimal', '0.1', 10],
    ['an absent price', undefined, 0],
  ])('reads the price of %s as whole cents', (_name, price, cents) => {
    expect(readPackageTemplates([{ id: 'T1', price }])[0].priceCents).toBe(cents)
  })

  it('drops rows without an id and reads the service type in upper case', () => {
    const rows = readPackageTemplates([{ id: '', packageName: '无编号' }, { id: 'T2', serviceType: 'coaching', zoneIds: ['3'] }])
    expect(rows.map((row) => [row.id, row.serviceType, row.zoneIds])).toEqual([['T2', 'COACHING', ['3']]])
  })

  it.each([
    ['a package naming no zones', [], '7', true],
    ['a package naming the zone', ['7'], '7', true],
    ['a package naming other zones', ['8'], '7', false],
    ['no zone chosen', ['8'], '', true],
  ])('fits %s', (_name, zoneIds, zoneId, fits) => {
    expect(packageFitsZone({ zoneIds }, zoneId)).toBe(fits)
  })
})
