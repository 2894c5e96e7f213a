// How the rest of the interface asks the home frame to navigate: the window's request events (open a
// conversation, a community view, a mini program, a workbench order, the provider desk, the Me pages),
// and the same roads as functions for the frame's own panes. A workbench asked for by a request is
// opened after its role is re-read; one the account lacks is refused with a warning.
import { ref, watch } from 'vue'
import { openPackRequest } from '@/chat'
import type { ContactPanel, OpenProfileRequest } from '@/contacts'
import { toast } from '@/core/toast'
import { youthModeGuard } from '@/core/youth/youthModeGuard'
import { meHubStore, type MeSection } from '@/me'
import { providerIdentityStore } from '@/market'
import { staffCapabilitiesStore } from '@/orders'
import type { HomeTabs } from './useHomeTabs'

export interface NavigationOptions {
  openUserProfile(request: OpenProfileRequest): void
  /** The session ended elsewhere (another window signed out): the frame forgets the account's state. */
  sessionInvalidated(): void
}

function detailOf(event: Event): unknown {
  return (event as CustomEvent).detail
}

function objectDetail(event: Event): Record<string, unknown> | null {
  const detail = detailOf(event)
  return detail && typeof detail === 'object' ? (detail as Record<string, unknown>) : null
}

export function useHomeNavigation(tabs: HomeTabs, options: NavigationOptions) {
  const { ask, switchTab } = tabs
  const contactPanel = ref<ContactPanel>('follows')
  // The provider desk counts its requests: two in the same millisecond are still two.
  let deskCounter = 0

  function openConversation(conversationId: string, messageId = ''): void {
    if (!conversationId) return
    ask('chats', messageId ? { conversationId, messageId } : { conversationId })
    switchTab('chats')
  }

  function openC2c(imUserId: string): void {
    const id = imUserId.trim()
    if (id) openConversation(`C2C${id}`)
  }

  function openMe(section: MeSection): void {
    meHubStore.show(section)
    switchTab('me')
  }

  function openCommunity(view: unknown): void {
    ask('community', { view })
    switchTab('community')
  }

  function showPlatformEntry(): void {
    ask('chats', { systemEntry: 'platform' })
    switchTab('chats')
  }

  function showContacts(panel: ContactPanel): void {
    contactPanel.value = panel
    switchTab('contacts')
  }

  function openProviderHall(): void {
    window.dispatchEvent(new CustomEvent('bv:open-provider-desk', { detail: { section: 'hall' } }))
  }

  function onOpenC2c(event: Event): void {
    const detail = detailOf(event)
    const id = typeof detail === 'string' ? detail.trim() : ''
    if (!id) return
    try {
      openConversation(`C2C${id}`)
    } catch {
      toast.error('打开会话失败')
    }
  }

  function onOpenCommunity(event: Event): void {
    const view = objectDetail(event)
    if (view) openCommunity(view)
  }

  function onOpenCommunityUserProfile(event: Event): void {
    const detail = objectDetail(event)
    if (!detail?.userId) return
    options.openUserProfile({ userId: detail.userId, anchorEl: (detail.anchorEl as Element | null) ?? null, preferredPlacement: 'right', fromSheet: true })
  }

  function onOpenMiniProgram(event: Event): void {
    const item = objectDetail(event)?.item
    if (!item) return
    ask('mini-programs', { item })
    // In youth mode the request waits until the pane is next shown.
    if (youthModeGuard.blocks('打开小程序')) return
    switchTab('mini-programs')
  }

  async function onOpenWorkbenchOrder(event: Event): Promise<void> {
    const orderId = objectDetail(event)?.orderId
    if (orderId === undefined || orderId === null || String(orderId).trim() === '') return
    if (!staffCapabilitiesStore.isOrderService.value) await staffCapabilitiesStore.refresh(true).catch(() => null)
    if (!staffCapabilitiesStore.isOrderService.value) tabs.orderOverride.value = true
    ask('order-workbench', { orderId: String(orderId) })
    switchTab('order-workbench')
  }

  async function onOpenHrWorkbench(event: Event): Promise<void> {
    const target = detailOf(event)
    if (target === undefined || target === null) return
    if (!staffCapabilitiesStore.isHr.value) await staffCapabilitiesStore.refresh(true).catch(() => null)
    if (!staffCapabilitiesStore.isHr.value) {
      toast.warning('当前账号没有人事工作台权限')
      return
    }
    ask('hr-workbench', { target })
    switchTab('hr-workbench')
  }

  async function onOpenProviderDesk(event: Event): Promise<void> {
    const request = objectDetail(event)
    if (!request) return
    if (!providerIdentityStore.isProvider.value) await providerIdentityStore.refresh({ force: true }).catch(() => false)
    if (!providerIdentityStore.isProvider.value) {
      if (request.identityPending !== true) {
        toast.warning('当前账号还不是大神，暂无接单功能')
        return
      }
      tabs.deskOverride.value = true
    }
    deskCounter += 1
    ask('provider-desk', request, deskCounter)
    switchTab('provider-desk')
  }

  // Both go through the Me hub, which shows the section and asks for the "me" tab.
  function onOpenMyOrders(): void {
    meHubStore.openOrders()
    switchTab('me')
  }

  const events: [string, (event: Event) => void][] = [
    ['bv:open-c2c', onOpenC2c],
    ['bv:open-community', onOpenCommunity],
    ['bv:open-community-user-profile', onOpenCommunityUserProfile],
    ['bv:open-mini-program', onOpenMiniProgram],
    ['bv:open-workbench-order', (event) => void onOpenWorkbenchOrder(event)],
    ['bv:open-hr-workbench', (event) => void onOpenHrWorkbench(event)],
    ['bv:open-provider-desk', (event) => void onOpenProviderDesk(event)],
    ['bv:open-my-orders', onOpenMyOrders],
    ['bv:open-provider-onboarding', () => openMe('onboarding')],
    ['bv:session-invalidated', () => options.sessionInvalidated()],
  ]

  /** Listens for the request events on the window; answers the release. */
  function listen(): () => void {
    for (const [name, handler] of events) window.addEventListener(name, handler)
    return () => {
      for (const [name, handler] of events) window.removeEventListener(name, handler)
    }
  }

  // Showing a sticker pack from anywhere in the chat opens the emoji tab; the tab shows the pack.
  watch(
    () => openPackRequest.value?.seq,
    (seq) => {
      if (seq) switchTab('emoji')
    },
  )

  return { contactPanel, openConversation, openC2c, openMe, openCommunity, showPlatformEntry, showContacts, openProviderHall, listen }
}
