import { afterEach, describe, expect, it, vi } from 'vitest'
import { loadCoreRuntime } from './coreStartup'
import { encodeRuntimeSecret } from './runtimeCodec'
import { runtimeSecretConfig } from './runtimeConfig'
import { installFakeBridge, uninstallFakeBridge } from './shell/fake'
import { resetStorageForTests, storage } from './storage'

afterEach(() => {
  uninstallFakeBridge()
  runtimeSecretConfig.resetForTests()
  resetStorageForTests()
})

describe('loadCoreRuntime', () => {
  it('fills the storage cache, then reads the configuration from the host', async () => {
    const fake = installFakeBridge()
    fake.handle('list_auth_storage_entries', () => [{ key: 'k', value: 'v' }])
    fake.handle('load_runtime_secret_payload', () => encodeRuntimeSecret('{"baseUrls":["http://127.0.0.1:18080"]}'))
    await loadCoreRuntime()
    expect(fake.calls.map((c) => c.cmd)).toEqual(['list_auth_storage_entries', 'load_runtime_secret_payload'])
    expect(storage.get('k')).toBe('v')
    expect(runtimeSecretConfig.config.baseUrls).toEqual(['http://127.0.0.1:18080'])
  })

  it('logs an undecodable payload to the console and the host log, and rejects', async () => {
    const fake = installFakeBridge()
    fake.handle('load_runtime_secret_payload', () => 'abc')
    const consoleError = vi.spyOn(console, 'error').mockImplementation(() => {})
    await expect(loadCoreRuntime()).rejects.toThrow('Invalid runtime secret payload length')
    expect(consoleError).toHaveBeenCalledWith(expect.stringContaining('Invalid runtime secret payload length'))
    expect(fake.callsOf('frontend_debug_log')[0].args?.message).toContain('Invalid runtime secret payload length')
  })
})
