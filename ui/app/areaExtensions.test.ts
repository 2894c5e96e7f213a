import { afterEach, describe, expect, it, vi } from 'vitest'
import { isStaffAccount } from '@/market'
import { staffCapabilitiesStore } from '@/orders'
import { registerAreaExtensions } from './areaExtensions'

afterEach(() => vi.restoreAllMocks())

describe('the extension points the app fills', () => {
  it('let the marketplace ask the orders whether the account is staff, until released', async () => {
    vi.spyOn(staffCapabilitiesStore, 'refresh').mockResolvedValue({ staff: true, roles: [], capabilities: [] })
    const release = registerAreaExtensions()
    expect(await isStaffAccount()).toBe(true)
    release()
    expect(await isStaffAccount()).toBe(false)
  })
})
