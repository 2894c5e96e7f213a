import { afterEach, describe, expect, it, vi } from 'vitest'
import { encodeRuntimeSecret } from './runtimeCodec'
import {
  AppConfig,
  buildAppHomeTitle,
  buildAppPageTitle,
  detectRuntimePlatform,
  getClientId,
  isShellRuntime,
  normalizeRuntimeSecretConfig,
  runtimeSecretConfig,
} from './runtimeConfig'
import { installFakeBridge, uninstallFakeBridge, useBrowserRuntimeForTests } from './shell/fake'

afterEach(() => {
  uninstallFakeBridge()
  runtimeSecretConfig.resetForTests()
  vi.unstubAllGlobals()
})

describe('normalizeRuntimeSecretConfig', () => {
  it.each([
    [
      'baseUrls wins and loses blanks and duplicates',
      { baseUrls: [' https://a.example ', '', 'https://b.example', 'https://a.example'], baseUrl: 'https://c.example' },
      ['https://a.example', 'https://b.example'],
    ],
    [
      'without baseUrls: baseUrl, the ip lines, then the fallback domain',
      {
        baseUrl: 'https://api.example',
        ipBaseUrls: ['https://10.0.0.1', 'https://api.example'],
        fallbackDomainBaseUrl: 'https://backup.example',
      },
      ['https://api.example', 'https://10.0.0.1', 'https://backup.example'],
    ],
    ['an empty baseUrls list falls back too', { baseUrls: [' '], baseUrl: 'https://x.example' }, ['https://x.example']],
    ['nothing at all', {}, []],
    ['non-text entries are skipped', { baseUrls: [42, null, 'https://ok.example'] }, ['https://ok.example']],
  ])('%s', (_name, raw, urls) => {
    expect(normalizeRuntimeSecretConfig(raw).baseUrls).toEqual(urls)
  })

  it('trims every text field', () => {
    const config = normalizeRuntimeSecretConfig({
      baseUrlProbePath: ' /ping ',
      webClientId: ' web ',
      windowsClientId: ' win ',
      macosClientId: ' mac ',
      rsaPublicKeyBase64: ' KEY ',
    })
    expect(config).toMatchObject({ baseUrlProbePath: '/ping', webClientId: 'web', windowsClientId: 'win', macosClientId: 'mac', rsaPublicKeyBase64: 'KEY' })
  })

  it.each([[null], [[1, 2]], ['text']])('refuses %j, which is not an object', (raw) => {
    expect(() => normalizeRuntimeSecretConfig(raw)).toThrow()
  })
})

describe('runtimeSecretConfig.init', () => {
  const payload = encodeRuntimeSecret(JSON.stringify({ baseUrls: ['http://127.0.0.1:1'], webClientId: 'w', macosClientId: 'm', windowsClientId: 'x' }))

  it('starts empty and loads the built-in payload in a browser', async () => {
    useBrowserRuntimeForTests()
    runtimeSecretConfig.resetForTests(async () => payload)
    expect(AppConfig.baseUrls).toEqual([])
    expect(runtimeSecretConfig.ready).toBe(false)
    await runtimeSecretConfig.init()
    expect(runtimeSecretConfig.ready).toBe(true)
    expect(AppConfig.baseUrls).toEqual(['http://127.0.0.1:1'])
    expect(getClientId()).toBe('w')
  })

  it('asks the host for the payload inside the shell, once for concurrent callers', async () => {
    const fake = installFakeBridge()
    fake.handle('load_runtime_secret_payload', () => payload)
    runtimeSecretConfig.resetForTests()
    await Promise.all([runtimeSecretConfig.init(), runtimeSecretConfig.init()])
    await runtimeSecretConfig.init()
    expect(fake.callsOf('load_runtime_secret_payload')).toHaveLength(1)
    expect(getClientId()).toBe('m')
  })

  it.each([
    ['an odd payload', 'orv', 'Invalid runtime secret payload length'],
    ['a foreign symbol', 'o!', 'Invalid runtime secret payload alphabet'],
    ['an empty payload', '', 'JSON'],
  ])('rejects %s and loads again next time', async (_name, bad, message) => {
    useBrowserRuntimeForTests()
    let next = bad
    runtimeSecretConfig.resetForTests(async () => next)
    await expect(runtimeSecretConfig.init()).rejects.toThrow(message)
    expect(runtimeSecretConfig.ready).toBe(false)
    next = payload
    await runtimeSecretConfig.init()
    expect(runtimeSecretConfig.ready).toBe(true)
  })

  it('rejects when the host command fails', async () => {
    const fake = installFakeBridge()
    fake.fail('load_runtime_secret_payload', 'no payload')
    runtimeSecretConfig.resetForTests()
    await expect(runtimeSecretConfig.init()).rejects.toBe('no payload')
  })
})

describe('platform', () => {
  it.each([
    ['a browser, whatever the system', false, 'Mozilla/5.0 (Windows NT 10.0; Win64; x64)', 'Win32', 'web'],
    ['the shell on Windows', true, 'Mozilla/5.0 (Windows NT 10.0; Win64; x64)', 'Win32', 'windows'],
    ['the shell on macOS', true, 'Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7)', 'MacIntel', 'macos'],
    ['the shell on Linux plays macOS', true, 'Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15', 'Linux x86_64', 'macos'],
    ['"darwin" is not Windows', true, 'Mozilla/5.0 Darwin', 'darwin', 'macos'],
  ])('%s', (_name, shell, userAgent, platform, expected) => {
    if (shell) installFakeBridge()
    else useBrowserRuntimeForTests()
    vi.stubGlobal('navigator', { userAgent, platform })
    expect(isShellRuntime()).toBe(shell)
    expect(detectRuntimePlatform()).toBe(expected)
  })
})

describe('titles', () => {
  it.each([
    ['设置', 'Orvane - 设置'],
    ['  关于我们 ', 'Orvane - 关于我们'],
    ['', 'Orvane'],
    ['   ', 'Orvane'],
  ])('page %j', (page, title) => {
    expect(buildAppPageTitle(page)).toBe(title)
  })

  it('builds the home title from the slogan', () => {
    expect(buildAppHomeTitle()).toBe('Orvane - 陪练开黑游戏服务平台')
    expect(AppConfig).toMatchObject({ appTitlePrefix: 'Orvane', updateChannel: 'v2', enableDesktopEmojiLocalCache: true })
  })
})
