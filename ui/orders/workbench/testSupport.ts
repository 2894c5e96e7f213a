// Tests of the workbench views: the staff order repository answered from memory, with spies.
import { vi } from 'vitest'
import { readEntryOptions, readStaffOrder, readStaffOrderProfile, readStaffOrderSummary, staffOrderRepository } from '../staffOrderRepository'

const STATUSES = ['PENDING_DISPATCH', 'HALL_OPEN', 'IN_SERVICE']

export function staffOrderRepositoryFake(count: number) {
  const rows = Array.from({ length: count }, (_, i) => readStaffOrder({ id: `o${i}`, orderNo: `SO${i}`, status: STATUSES[i % STATUSES.length], packageName: `套餐 ${i}`, totalAmount: '30.00' }))
  return {
    orders: vi.spyOn(staffOrderRepository, 'orders').mockImplementation(async (query = {}) => {
      const size = query.pageSize ?? 20
      const page = query.pageNum ?? 1
      const matching = rows.filter((row) => !query.status || row.status === query.status)
      return { rows: matching.slice((page - 1) * size, page * size), total: matching.length }
    }),
    summary: vi.spyOn(staffOrderRepository, 'summary').mockResolvedValue(readStaffOrderSummary({ pendingDispatchCount: 1 })),
    me: vi.spyOn(staffOrderRepository, 'me').mockResolvedValue(readStaffOrderProfile({ staffId: 'S1', workStatus: 'AVAILABLE', version: 1 })),
    order: vi.spyOn(staffOrderRepository, 'order').mockImplementation(async (id) => rows.find((row) => row.id === id) ?? readStaffOrder({ id })),
    publish: vi.spyOn(staffOrderRepository, 'publish').mockResolvedValue(undefined),
    freeze: vi.spyOn(staffOrderRepository, 'freeze').mockResolvedValue(undefined),
    options: vi.spyOn(staffOrderRepository, 'options').mockResolvedValue(
      readEntryOptions({ games: [{ gameId: '104', gameName: '口袋农场' }], serviceTypes: ['COMPANION'], packages: [], customMinAmount: '1.00', customMaxAmount: '50000.00' }),
    ),
    checkExternalOrder: vi.spyOn(staffOrderRepository, 'checkExternalOrder').mockResolvedValue({ used: false, message: '' }),
    createOrder: vi.spyOn(staffOrderRepository, 'createOrder').mockResolvedValue('SO-NEW'),
  }
}
