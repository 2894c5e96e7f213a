import { afterEach, describe, expect, it } from 'vitest'
import { storage, StorageKeys } from '@/core/storage'
import { COMMUNITY_GROUP_TYPE, groupKinds } from '@/im'
import { wantsReadReceipt } from './readStatus'

afterEach(() => {
  storage.remove(StorageKeys.privacyShowReadStatus)
  groupKinds.reset()
})

describe('read receipts of sent messages', () => {
  it.each([
    ['never set', null, true],
    ['on', '1', true],
    ['off as the settings store it', '0', false],
    ['off as an older build stored it', 'false', false],
  ])('follow the read-status setting when it is %s', (_label, stored, wanted) => {
    if (stored !== null) storage.set(StorageKeys.privacyShowReadStatus, stored)
    expect(wantsReadReceipt({ id: 'GROUPg1', kind: 'group' })).toBe(wanted)
    expect(wantsReadReceipt({ id: 'C2Cu1', kind: 'c2c' })).toBe(wanted)
  })

  it('are never asked in a community group', () => {
    groupKinds.remember('g1', COMMUNITY_GROUP_TYPE)
    expect(wantsReadReceipt({ id: 'GROUPg1', kind: 'group' })).toBe(false)
  })
})
