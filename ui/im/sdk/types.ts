// What the IM service relies on of the chat SDK module and its instances. The shapes are loose on
// purpose: a method the loaded SDK lacks is detected at call time and answered with the calling
// operation's empty result or error.

export type SdkEventHandler = (event: { name?: string; data?: unknown } & Record<string, unknown>) => void

/** Every SDK answer arrives as `{code, data}`; the useful part is `data`. */
export interface SdkAnswer<T = unknown> {
  code: number
  data: T
}

export type SdkMethod = (...args: never[]) => unknown

export interface ChatSdkInstance {
  on(event: string, handler: SdkEventHandler): void
  off?(event: string, handler: SdkEventHandler): void
  login(options: { userID: string; userSig: string }): Promise<unknown>
  logout(): Promise<unknown>
  setLogLevel(level: number): void
  registerPlugin(plugins: Record<string, unknown>): void
  [method: string]: unknown
}

export interface ChatSdkModule {
  create(options: { SDKAppID: number }): ChatSdkInstance
  EVENT: Readonly<Record<string, string>>
  TYPES: Readonly<Record<string, string | number>>
}

/** The part of an SDK answer the service reads: `data` of `{code, data}`. */
export function sdkData<T = unknown>(answer: unknown): T | undefined {
  if (answer && typeof answer === 'object' && 'data' in answer) return (answer as SdkAnswer<T>).data
  return undefined
}

/** The instance's method `name` bound to it, or null when the loaded SDK lacks it. */
export function sdkMethod<F extends (...args: never[]) => unknown = (...args: unknown[]) => unknown>(
  instance: ChatSdkInstance | null | undefined,
  name: string,
): F | null {
  const fn = instance ? instance[name] : undefined
  return typeof fn === 'function' ? ((fn as F).bind(instance) as F) : null
}
