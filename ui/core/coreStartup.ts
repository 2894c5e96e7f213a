// The first steps of every page, before anything mounts: the storage cache, then the runtime
// configuration. A configuration that cannot be read stops the page; the reason goes to the console and
// to the host's log.
import { runtimeSecretConfig } from './runtimeConfig'
import { invoke, isShellRuntime } from './shell'
import { initStorage } from './storage'

const LOG_PREFIX = '[orvane] runtime configuration failed'

function reasonOf(error: unknown): string {
  if (error instanceof Error) return error.message
  return typeof error === 'string' ? error : 'unknown error'
}

/** Fills the storage cache and loads the runtime configuration; rejects (after logging) when the page must stop. */
export async function loadCoreRuntime(): Promise<void> {
  await initStorage()
  try {
    await runtimeSecretConfig.init()
  } catch (error) {
    const reason = reasonOf(error)
    console.error(`${LOG_PREFIX}: ${reason}`)
    if (isShellRuntime()) await invoke('frontend_debug_log', { message: `${LOG_PREFIX}: ${reason}` }).catch(() => {})
    throw error
  }
}
