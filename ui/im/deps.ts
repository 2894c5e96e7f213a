// What the IM service needs of the rest of the interface, in one replaceable place: the chat
// application id of the bootstrap configuration, stored credentials, the credential renewal and the
// host's debug log.

import { baseUrlManager } from '@/core/baseUrl'
import { renewSessionCredentials } from '@/core/http'
import { appBootstrapConfigService } from '@/core/services/appBootstrapConfigService'
import { invoke } from '@/core/shell'
import { initStorage, storage } from '@/core/storage'

export interface ImDeps {
  /** `imSdkAppId` of the bootstrap configuration (0 when unknown). */
  sdkAppId(): number
  /** Loads the bootstrap configuration; true when it brought an application id. */
  initBootstrapConfig(): Promise<boolean>
  /** The start-up line probe (its failure is ignored by the caller). */
  initBaseUrlForStartup(): Promise<unknown>
  initStorage(): Promise<void>
  storageGet(key: string): string
  renewSessionCredentials(): Promise<boolean>
  /** One line into the host's log. */
  debugLog(message: string): Promise<unknown>
  isOnline(): boolean
}

const defaults: ImDeps = {
  sdkAppId: () => appBootstrapConfigService.config.imSdkAppId,
  initBootstrapConfig: () => appBootstrapConfigService.init(),
  initBaseUrlForStartup: () => baseUrlManager.initForStartup(),
  initStorage: () => initStorage(),
  storageGet: (key) => (storage.get(key) ?? '').trim(),
  renewSessionCredentials: () => renewSessionCredentials(),
  debugLog: (message) => invoke('frontend_debug_log', { message }),
  isOnline: () => typeof navigator === 'undefined' || navigator.onLine !== false,
}

let current: ImDeps = { ...defaults }

export function imDeps(): ImDeps {
  return current
}

/** Tests put their parts in place here. */
export function setImDeps(partial: Partial<ImDeps>): void {
  current = { ...current, ...partial }
}

export function resetImDepsForTests(): void {
  current = { ...defaults }
}
