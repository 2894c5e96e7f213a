// A fake of the host's bridge for component and unit tests. Install it with `installFakeBridge()`; it
// records every call, answers commands from handlers the test registers, and can raise host events.
import { setBridgeForTests, type ChannelHandle, type EventHandler, type OrvaneBridge, type Unlisten } from './index'

export type FakeCommandHandler = (args: Record<string, unknown> | undefined) => unknown | Promise<unknown>

export interface FakeCall {
  cmd: string
  args: Record<string, unknown> | undefined
}

export interface FakeBridge extends OrvaneBridge {
  /** Every invoke, in order. */
  readonly calls: FakeCall[]
  /** Answers `cmd` with the handler's value (a thrown error or rejected promise becomes the rejection). */
  handle(cmd: string, handler: FakeCommandHandler): void
  /** Makes `cmd` reject with `message`. */
  fail(cmd: string, message: string): void
  /** Calls of one command. */
  callsOf(cmd: string): FakeCall[]
  /** Delivers a host event to this window's listeners. */
  emitEvent(event: string, payload: unknown, source?: string): void
  /** Delivers a message on a channel created through `channel`. */
  sendOnChannel(id: number, message: unknown): void
}

export interface FakeBridgeOptions {
  label?: string
  /** Commands that are not handled answer null unless this is true, in which case they reject. */
  strict?: boolean
}

export function createFakeBridge(options: FakeBridgeOptions = {}): FakeBridge {
  const handlers = new Map<string, FakeCommandHandler>()
  const listeners = new Map<string, Set<EventHandler>>()
  const channels = new Map<number, (message: unknown) => void>()
  const calls: FakeCall[] = []
  let nextChannel = 1

  return {
    label: options.label ?? 'main',
    calls,
    async invoke(cmd: string, args?: Record<string, unknown>): Promise<unknown> {
      // The real bridge only ever sees JSON text; copying here catches values that would not survive it.
      const copied = args === undefined ? undefined : (JSON.parse(JSON.stringify(args)) as Record<string, unknown>)
      calls.push({ cmd, args: copied })
      const handler = handlers.get(cmd)
      if (!handler) {
        if (options.strict) throw `unknown command: ${cmd}`
        return null
      }
      return await handler(copied)
    },
    listen(event: string, handler: EventHandler): Unlisten {
      const set = listeners.get(event) ?? new Set<EventHandler>()
      set.add(handler)
      listeners.set(event, set)
      return () => set.delete(handler)
    },
    channel(onMessage: (message: unknown) => void): ChannelHandle {
      const id = nextChannel++
      channels.set(id, onMessage)
      return { __channel__: id }
    },
    handle(cmd, handler) {
      handlers.set(cmd, handler)
    },
    fail(cmd, message) {
      handlers.set(cmd, () => Promise.reject(message))
    },
    callsOf(cmd) {
      return calls.filter((call) => call.cmd === cmd)
    },
    emitEvent(event, payload, source = 'main') {
      for (const handler of listeners.get(event) ?? []) handler(payload, source)
    },
    sendOnChannel(id, message) {
      channels.get(id)?.(message)
    },
  }
}

/** Puts a fresh fake bridge in place and answers it; `uninstallFakeBridge` returns to the browser runtime. */
export function installFakeBridge(options: FakeBridgeOptions = {}): FakeBridge {
  const fake = createFakeBridge(options)
  setBridgeForTests(fake)
  return fake
}

/** Back to no bridge at all (the browser runtime). */
export function useBrowserRuntimeForTests(): void {
  setBridgeForTests(null)
}

export function uninstallFakeBridge(): void {
  setBridgeForTests(undefined)
}

export { setBridgeForTests }
