import { describe, expect, it } from 'vitest'
import { chatSdkLoaders } from './loader'

describe('SDK loaders under test', () => {
  it('resolve the package names to the in-memory chat world, never the real SDK', async () => {
    const sdk = (await chatSdkLoaders().loadSdk()) as unknown as { world?: unknown; EVENT: Record<string, string> }
    expect(sdk.world).toBeDefined()
    expect(sdk.EVENT.SDK_READY).toBe('sdkStateReady')
    expect(await chatSdkLoaders().loadUploadPlugin()).toBeTypeOf('function')
  })
})
