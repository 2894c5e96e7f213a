import { afterEach, beforeEach, describe, expect, it } from 'vitest'
import { baseUrlManager } from './baseUrl'
import { runtimeSecretConfig } from './runtimeConfig'
import { resetStorageForTests, storage, StorageKeys } from './storage'
import { useBrowserRuntimeForTests, uninstallFakeBridge } from './shell/fake'

const A = 'http://line-a.test'
const B = 'http://line-b.test'

interface Planned {
  status?: number
  error?: boolean
  delayMs: number
}

/** A fake fetch whose answers come back in the planned order; aborted probes are noted. */
function plannedFetch(plan: Record<string, Planned>) {
  const aborted: string[] = []
  const requested: string[] = []
  const fetcher = (url: string, init?: RequestInit) => {
    requested.push(url)
    const base = Object.keys(plan).find((candidate) => url.startsWith(candidate)) as string
    const step = plan[base]
    return new Promise<{ status: number }>((resolve, reject) => {
      const timer = setTimeout(() => (step.error ? reject(new Error('network')) : resolve({ status: step.status ?? 200 })), step.delayMs)
      init?.signal?.addEventListener('abort', () => {
        aborted.push(base)
        clearTimeout(timer)
        reject(new Error('aborted'))
      })
    })
  }
  return { fetcher, aborted, requested }
}

beforeEach(() => {
  useBrowserRuntimeForTests()
  resetStorageForTests()
  localStorage.clear()
  runtimeSecretConfig.useConfigForTests({ baseUrls: [A, ` ${B} `, A, ''], baseUrlProbePath: '/ping' })
})

afterEach(() => {
  uninstallFakeBridge()
  baseUrlManager.resetForTests()
})

describe('baseUrlManager', () => {
  it('falls back to the first candidate before any probe', () => {
    baseUrlManager.resetForTests()
    expect(baseUrlManager.candidates()).toEqual([A, B])
    expect(baseUrlManager.baseUrl).toBe(A)
    expect(baseUrlManager.available).toBe(false)
  })

  it('lets the second line win when it answers first, aborts the other and stores the winner', async () => {
    storage.set(StorageKeys.bestBaseUrl, A)
    // The first line would answer only long after the second, so the order does not hang on a loaded machine.
    const net = plannedFetch({ [A]: { status: 200, delayMs: 60_000 }, [B]: { status: 200, delayMs: 5 } })
    baseUrlManager.resetForTests(net.fetcher)
    const result = await baseUrlManager.initForStartup()
    expect(result).toMatchObject({ baseUrl: B, available: true })
    expect(baseUrlManager.baseUrl).toBe(B)
    expect(baseUrlManager.available).toBe(true)
    expect(storage.get(StorageKeys.bestBaseUrl)).toBe(B)
    expect(net.aborted).toEqual([A])
    expect(net.requested).toEqual([`${A}/ping`, `${B}/ping`])
  })

  it.each([
    ['204 counts as available', 204, true],
    ['301 does not', 301, false],
    ['404 does not', 404, false],
    ['500 does not', 500, false],
  ])('%s', async (_name, status, available) => {
    runtimeSecretConfig.useConfigForTests({ baseUrls: [A], baseUrlProbePath: '/ping' })
    const net = plannedFetch({ [A]: { status, delayMs: 1 } })
    baseUrlManager.resetForTests(net.fetcher)
    await baseUrlManager.initForStartup()
    expect(baseUrlManager.available).toBe(available)
    expect(storage.get(StorageKeys.bestBaseUrl)).toBe(available ? A : null)
  })

  it('keeps a stored best line that is still a candidate when every probe fails', async () => {
    storage.set(StorageKeys.bestBaseUrl, B)
    const net = plannedFetch({ [A]: { error: true, delayMs: 1 }, [B]: { status: 503, delayMs: 2 } })
    baseUrlManager.resetForTests(net.fetcher)
    expect(await baseUrlManager.initForStartup()).toBeNull()
    expect(baseUrlManager.available).toBe(false)
    expect(baseUrlManager.baseUrl).toBe(B)
  })

  it('ignores a stored best line that is no longer a candidate', async () => {
    storage.set(StorageKeys.bestBaseUrl, 'http://gone.test')
    const net = plannedFetch({ [A]: { error: true, delayMs: 1 }, [B]: { error: true, delayMs: 1 } })
    baseUrlManager.resetForTests(net.fetcher)
    await baseUrlManager.initForStartup()
    expect(baseUrlManager.baseUrl).toBe(A)
    expect(baseUrlManager.available).toBe(false)
  })

  it('settles once: a later success changes nothing', async () => {
    const net = plannedFetch({ [A]: { status: 200, delayMs: 1 }, [B]: { status: 200, delayMs: 1 } })
    baseUrlManager.resetForTests(net.fetcher)
    const result = await baseUrlManager.initForStartup()
    await new Promise((resolve) => setTimeout(resolve, 10))
    expect(baseUrlManager.baseUrl).toBe(result?.baseUrl)
  })

  it('marks the line unavailable when there are no candidates', async () => {
    runtimeSecretConfig.useConfigForTests({ baseUrls: [] })
    baseUrlManager.resetForTests(plannedFetch({}).fetcher)
    expect(await baseUrlManager.initForStartup()).toBeNull()
    expect(baseUrlManager.baseUrl).toBe('')
  })
})
