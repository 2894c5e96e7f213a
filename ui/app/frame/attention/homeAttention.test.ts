import { afterEach, describe, expect, it, vi } from 'vitest'
import { desktopMessageAttentionService, imService } from '@/im'
import { chatUnread, openNotifyTarget, rereadChatUnread, setChatUnread, type NotifyTargetNavigation } from './homeAttention'

afterEach(() => setChatUnread(0))

describe('opening a notification target', () => {
  function navigation() {
    const seen: unknown[][] = []
    const nav: NotifyTargetNavigation = {
      openProviderHall: () => void seen.push(['hall']),
      showPlatformEntry: () => void seen.push(['platform']),
      showContacts: (panel) => void seen.push(['contacts', panel]),
      openConversation: (id) => void seen.push(['open', id]),
    }
    return { seen, nav }
  }

  it.each([
    [{ conversationId: 'C2C2', targetType: 'conversation', targetValue: 'C2C2' }, ['open', 'C2C2']],
    [{ conversationId: 'C2C2' }, ['open', 'C2C2']],
    [{ conversationId: 'C2Cbiz', targetType: 'platform-notice', targetValue: 'provider-hall' }, ['hall']],
    [{ conversationId: 'C2Cbiz', targetType: 'platform-notice', targetValue: 'platform' }, ['platform']],
    [{ conversationId: 'x', targetType: 'contact-panel', targetValue: 'blacklist' }, ['contacts', 'blacklist']],
    [{ conversationId: 'x', targetType: 'contact-panel', targetValue: 'anything' }, ['contacts', 'follows']],
    [{ conversationId: 'C2C3', targetType: 'weird' }, ['open', 'C2C3']],
  ])('%j', (payload, expected) => {
    const dismiss = vi.spyOn(desktopMessageAttentionService, 'dismissMessageAttention')
    const { seen, nav } = navigation()
    openNotifyTarget(payload, nav)
    expect(seen).toEqual([expected])
    expect(dismiss).toHaveBeenCalledWith(payload.conversationId)
  })

  it('a payload without anything opens nothing', () => {
    const { seen, nav } = navigation()
    openNotifyTarget(null, nav)
    expect(seen).toEqual([])
  })
})

describe('the chat unread count', () => {
  it('a late re-read never overwrites a newer count', async () => {
    let answer: (n: number) => void = () => {}
    vi.spyOn(imService, 'getTotalUnreadCount').mockImplementation(() => new Promise((resolve) => (answer = resolve)))
    const reading = rereadChatUnread()
    setChatUnread(7.6)
    answer(3)
    await reading
    expect(chatUnread.value).toBe(7)
  })

  it('a re-read without a newer count takes the answer, bad counts as 0', async () => {
    vi.spyOn(imService, 'getTotalUnreadCount').mockResolvedValueOnce(12).mockResolvedValueOnce(Number.NaN)
    await rereadChatUnread()
    expect(chatUnread.value).toBe(12)
    await rereadChatUnread()
    expect(chatUnread.value).toBe(0)
  })
})
