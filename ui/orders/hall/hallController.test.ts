import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { HALL_SIGNAL_SCHEMA, type RealtimeSignal } from '@/im'
import { normalizeServiceOrder, type ServiceOrder } from '../serviceOrder'
import { createHallController, type HallDeps } from './hallController'

const order = (id: string) => normalizeServiceOrder({ id, status: 'HALL_OPEN', version: 1 }) as ServiceOrder

function fakeDeps(over: Partial<HallDeps> = {}) {
  let signal: ((s: RealtimeSignal) => void) | null = null
  const deps = {
    hall: vi.fn(async () => [order('o1')]),
    hallChannel: vi.fn(async () => ({ groupId: 'hall-room', scopes: new Set(['101#COMPANION']) })),
    leaveHall: vi.fn(async () => {}),
    grab: vi.fn(async (o: Pick<ServiceOrder, 'id'>) => order(o.id)),
    joinRealtimeChannel: vi.fn(async () => true),
    leaveRealtimeChannel: vi.fn(async () => {}),
    onRealtimeSignal: vi.fn((_schema: string, handler: (s: RealtimeSignal) => void) => {
      signal = handler
      return () => (signal = null)
    }),
    onRealtimeReconnected: vi.fn(() => () => {}),
    pageVisible: vi.fn(() => true),
  }
  Object.assign(deps, over)
  return { deps, send: (fields: Record<string, unknown>) => signal?.({ schema: HALL_SIGNAL_SCHEMA, ...fields }) }
}

async function flush(): Promise<void> {
  for (let i = 0; i < 5; i += 1) await Promise.resolve()
}

describe('the order hall', () => {
  beforeEach(() => vi.useFakeTimers())
  afterEach(() => vi.useRealTimers())

  it.each([
    ['an in-scope OPEN', [{ event: 'OPEN', gameId: '101', serviceType: 'companion', orderId: 'x' }], 1],
    ['an out-of-scope OPEN', [{ event: 'OPEN', gameId: '102', serviceType: 'COMPANION', orderId: 'x' }], 0],
    ['a CLOSED of a listed order', [{ event: 'CLOSED', orderId: 'o1' }], 1],
    ['a CLOSED of an unlisted order', [{ event: 'CLOSED', orderId: 'o9' }], 0],
    ['a burst of three', [{ event: 'OPEN', gameId: '101', serviceType: 'COMPANION' }, { event: 'OPEN', gameId: '101', serviceType: 'COMPANION' }, { event: 'CLOSED', orderId: 'o1' }], 1],
    ['missing fields', [{ event: 'OPEN', gameId: '101' }, { event: 'CLOSED' }, {}], 0],
    ['an unknown event', [{ event: 'MOVED', gameId: '101', serviceType: 'COMPANION', orderId: 'o1' }], 0],
  ])('%s signal makes %s refresh 800 ms after the last', async (_name, signals, refreshes) => {
    const { deps, send } = fakeDeps()
    const hall = createHallController(deps)
    await hall.mount({ active: true })
    deps.hall.mockClear()
    for (const fields of signals) {
      send(fields)
      vi.advanceTimersByTime(200)
    }
    vi.advanceTimersByTime(599)
    expect(deps.hall).not.toHaveBeenCalled()
    vi.advanceTimersByTime(1)
    await flush()
    expect(deps.hall).toHaveBeenCalledTimes(refreshes)
    hall.unmount()
  })

  it('ignores signals of other schemas', async () => {
    const { deps } = fakeDeps()
    const hall = createHallController(deps)
    await hall.mount({ active: true })
    deps.hall.mockClear()
    hall.onSignal({ schema: 'other', event: 'OPEN', gameId: '101', serviceType: 'COMPANION' })
    vi.advanceTimersByTime(1000)
    await flush()
    expect(deps.hall).not.toHaveBeenCalled()
    hall.unmount()
  })

  it.each([
    ['joined', 'hall-room', true, 60_000],
    ['without a group', '', true, 20_000],
    ['when the join fails', 'hall-room', false, 20_000],
  ])('polls %s every %s ms', async (_name, groupId, joins, period) => {
    const { deps } = fakeDeps({ hallChannel: vi.fn(async () => ({ groupId, scopes: new Set<string>() })), joinRealtimeChannel: vi.fn(async () => joins) })
    const hall = createHallController(deps)
    await hall.mount({ active: true })
    deps.hall.mockClear()
    vi.advanceTimersByTime(period - 1)
    await flush()
    expect(deps.hall).not.toHaveBeenCalled()
    vi.advanceTimersByTime(1)
    await flush()
    expect(deps.hall).toHaveBeenCalledTimes(1)
    hall.unmount()
  })

  it('leaves once when hidden, does nothing while hidden and refreshes when shown again', async () => {
    const { deps, send } = fakeDeps()
    const hall = createHallController(deps)
    await hall.mount({ active: true })
    deps.hall.mockClear()
    hall.setActive(false)
    hall.setActive(false)
    expect(deps.leaveHall).toHaveBeenCalledTimes(1)
    vi.advanceTimersByTime(60_000)
    send({ event: 'CLOSED', orderId: 'o1' })
    vi.advanceTimersByTime(1000)
    await flush()
    expect(deps.hall).not.toHaveBeenCalled()
    hall.setActive(true)
    await flush()
    expect(deps.hall).toHaveBeenCalledTimes(1)
    hall.unmount()
    expect(deps.leaveRealtimeChannel).toHaveBeenCalledWith('hall-room')
  })

  it('leaves the channel at once when unmounted during the join', async () => {
    let finishJoin: (value: boolean) => void = () => {}
    const { deps } = fakeDeps({ joinRealtimeChannel: vi.fn(() => new Promise<boolean>((resolve) => (finishJoin = resolve))) })
    const hall = createHallController(deps)
    const mounting = hall.mount({ active: true })
    await flush()
    hall.unmount()
    finishJoin(true)
    await mounting
    expect(deps.leaveRealtimeChannel).toHaveBeenCalledWith('hall-room')
    expect(deps.leaveHall).toHaveBeenCalledTimes(1)
    vi.advanceTimersByTime(120_000)
    expect(deps.hall).toHaveBeenCalledTimes(1)
  })

  it('runs one quiet refresh at a time with one queued re-run, and drops a quiet answer once a grab started', async () => {
    let answer: (list: ServiceOrder[]) => void = () => {}
    const { deps } = fakeDeps()
    const hall = createHallController(deps)
    await hall.mount({ active: true })
    deps.hall.mockImplementationOnce(() => new Promise((resolve) => (answer = resolve)))
    const first = hall.quietRefresh()
    void hall.quietRefresh()
    void hall.quietRefresh()
    expect(deps.hall).toHaveBeenCalledTimes(2)
    answer([order('o1'), order('o2')])
    await first
    expect(deps.hall).toHaveBeenCalledTimes(3)

    let late: (list: ServiceOrder[]) => void = () => {}
    deps.hall.mockImplementationOnce(() => new Promise((resolve) => (late = resolve)))
    const quiet = hall.quietRefresh()
    deps.grab.mockImplementationOnce(async () => {
      late([order('stale')])
      await quiet
      throw new Error('该订单已被其他大神接单')
    })
    deps.hall.mockResolvedValue([])
    const outcome = await hall.grab(order('o1'))
    expect(outcome).toMatchObject({ ok: false })
    expect(hall.rows.value).toEqual([])
    hall.unmount()
  })
})
