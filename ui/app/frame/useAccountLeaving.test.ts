import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { authRepository } from '@/auth'
import { registerAccountReset } from '@/core/accountResets'
import { installFakeBridge, uninstallFakeBridge, useBrowserRuntimeForTests } from '@/core/shell/fake'
import { deferred } from '@/core/testSupport'
import { resetToastsForTests, toast } from '@/core/toast'
import { imService } from '@/im'
import { useAccountLeaving } from './useAccountLeaving'

const seen: string[] = []
let releaseReset: () => void = () => {}

function leavingWith() {
  return useAccountLeaving({
    forgetAccount: () => seen.push('forget'),
    logout: () => seen.push('logout'),
    switchAccount: (id) => seen.push(`switch ${id}`),
    addAccount: () => seen.push('add'),
  })
}

beforeEach(() => {
  seen.length = 0
  resetToastsForTests()
  useBrowserRuntimeForTests()
  vi.spyOn(imService, 'logout').mockResolvedValue()
  releaseReset = registerAccountReset('leaving-test', 'leave', () => seen.push('per-account stores'))
})

afterEach(() => {
  releaseReset()
  uninstallFakeBridge()
  vi.restoreAllMocks()
})

describe('leaving the account', () => {
  it.each([
    [true, '已退出登录', 'success'],
    [false, '本地已退出，服务端会话注销失败', 'warning'],
  ] as const)('logout with the server accepting %s forgets first, signs out once and says %s', async (accepted, text, kind) => {
    const answer = deferred<boolean>()
    const signOut = vi.spyOn(authRepository, 'logout').mockReturnValue(answer.promise)
    const said = vi.spyOn(toast, kind)
    const leaving = leavingWith()
    const first = leaving.logout(true)
    const second = leaving.logout(true)
    await vi.waitFor(() => expect(signOut).toHaveBeenCalled())
    answer.resolve(accepted)
    await Promise.all([first, second])
    expect(signOut).toHaveBeenCalledTimes(1)
    expect(said).toHaveBeenCalledWith(text)
    expect(seen).toEqual(['forget', 'per-account stores', 'logout'])
  })

  it('logout from the Me pages says nothing', async () => {
    vi.spyOn(authRepository, 'logout').mockResolvedValue(true)
    const success = vi.spyOn(toast, 'success')
    await leavingWith().logout(false)
    expect(success).not.toHaveBeenCalled()
    expect(seen.at(-1)).toBe('logout')
  })

  it.each([
    ['a switch', (leaving: ReturnType<typeof leavingWith>) => leaving.switchTo('b'), 'switch b'],
    ['an added account', (leaving: ReturnType<typeof leavingWith>) => leaving.addAccount(), 'add'],
  ])('%s closes the dialog, clears the badge and the tray, and tells the root view last', async (_name, leave, told) => {
    const fake = installFakeBridge()
    const leaving = leavingWith()
    leaving.switchOpen.value = true
    await leave(leaving)
    expect(leaving.switchOpen.value).toBe(false)
    expect(fake.callsOf('set_macos_dock_badge').map((call) => call.args)).toEqual([{ count: 0 }])
    expect(fake.callsOf('set_main_tray_unread_count').map((call) => call.args)).toEqual([{ count: 0 }])
    expect(seen).toEqual(['forget', 'per-account stores', told])
  })
})
