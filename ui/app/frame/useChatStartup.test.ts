import { afterEach, describe, expect, it } from 'vitest'
import { connectHomeChat, resetHomeChatForTests, type StartupProgress } from '@/core/homeChat'
import { deferred } from '@/core/testSupport'
import { useChatStartup } from './useChatStartup'

afterEach(() => resetHomeChatForTests())

describe('the chat start-up overlay', () => {
  it('shows the list phase, then the messages with their share loaded, and goes when done', async () => {
    const done = deferred<void>()
    let progress: StartupProgress | null = null
    connectHomeChat({
      runStartup: (given) => {
        progress = given
        return done.promise
      },
    })
    const startup = useChatStartup()
    const run = startup.run()
    expect(startup.bootstrap).toMatchObject({ running: true, phase: 'list' })
    expect(startup.progress.value).toBe(0.08)
    progress!.onMessagesPhase(4)
    progress!.onProgress(3)
    expect(startup.bootstrap.phase).toBe('messages')
    expect(startup.progress.value).toBe(0.75)
    done.resolve()
    await run
    expect(startup.bootstrap.running).toBe(false)
  })

  it('goes away when the first page fails, and starts from nothing the next time', async () => {
    connectHomeChat({
      runStartup: async (given) => {
        given.onMessagesPhase(2)
        given.onProgress(2)
        throw new Error('down')
      },
    })
    const startup = useChatStartup()
    await startup.run()
    expect(startup.bootstrap.running).toBe(false)
    connectHomeChat({ runStartup: () => new Promise<void>(() => {}) })
    void startup.run()
    expect(startup.bootstrap).toEqual({ running: true, phase: 'list', loaded: 0, total: 0 })
  })
})
