// The home frame's tabs: the active tab, the kept panes (mounted on their first visit, only hidden
// afterwards), the request slot of each tab, and the role guards that keep a tab only while the account
// may see it. A workbench opened on request before its role is confirmed is shown through an override,
// which lasts until the user leaves it.
import { computed, reactive, ref, watch } from 'vue'
import { toast } from '@/core/toast'
import { youthModeGuard } from '@/core/youth/youthModeGuard'
import { applyRoleGuards, INITIAL_TAB, isHomeTab, KEPT_TABS, type GuardState, type HomeTab } from '@/home'
import { providerIdentityStore } from '@/market'
import { providerHallPinned, staffCapabilitiesStore } from '@/orders'

/** What a tab was asked to show; a new token makes the same request count again. */
export type TabRequest = { token: number; [key: string]: unknown }

export interface HomeTabsOptions {
  /** The settings are no tab: a popup window on the desktop, a modal in the browser. */
  openSettings(): void
  /** Runs when the user moves to another tab, before it shows. */
  onLeave(previous: HomeTab): void
  /** Runs before `tab` shows, also when it already shows. */
  beforeShow(tab: HomeTab): void
}

export function useHomeTabs(options: HomeTabsOptions) {
  const activeTab = ref<HomeTab>(INITIAL_TAB)
  const visited = reactive(new Set<HomeTab>([INITIAL_TAB]))
  const requests = reactive<Partial<Record<HomeTab, TabRequest>>>({})
  const orderOverride = ref(false)
  const deskOverride = ref(false)
  // While the roles are being reset, a tab that loses its role gives way without a warning.
  let resetting = false

  const roles = computed(() => ({
    isOrderService: staffCapabilitiesStore.isOrderService.value,
    isHr: staffCapabilitiesStore.isHr.value,
    isProvider: providerIdentityStore.isProvider.value,
    hallPinned: providerHallPinned.value,
  }))

  const state = (): GuardState => ({ ...roles.value, tab: activeTab.value, orderOverride: orderOverride.value, deskOverride: deskOverride.value })
  let guardBefore: GuardState | null = null

  function runRoleGuards(): void {
    const outcome = applyRoleGuards(state(), guardBefore, resetting)
    orderOverride.value = outcome.orderOverride
    deskOverride.value = outcome.deskOverride
    if (outcome.tab !== activeTab.value) {
      activeTab.value = outcome.tab
      visited.add(outcome.tab)
    }
    if (outcome.warning) toast.warning(outcome.warning, { durationMs: 4000 })
    guardBefore = state()
  }

  watch([activeTab, roles, orderOverride, deskOverride], runRoleGuards, { flush: 'sync', immediate: true })

  function switchTab(tab: HomeTab | string): void {
    if (!isHomeTab(tab)) return
    if (tab === 'settings') {
      options.openSettings()
      return
    }
    if (tab === 'mini-programs' && youthModeGuard.blocks('打开小程序')) return
    const previous = activeTab.value
    if (tab !== previous) {
      // Leaving a workbench drops the permission to show it before the role is confirmed.
      if (previous === 'order-workbench') orderOverride.value = false
      if (previous === 'provider-desk') deskOverride.value = false
      options.onLeave(previous)
    }
    options.beforeShow(tab)
    visited.add(tab)
    activeTab.value = tab
  }

  /** Puts a request into the slot of `tab`; the pane of the tab reads it when it shows. */
  function ask(tab: HomeTab, request: Record<string, unknown>, token = Date.now()): void {
    requests[tab] = { ...request, token }
  }

  /** The request of `tab` as its pane takes it, or null. */
  function requestOf<T>(tab: HomeTab): T | null {
    return (requests[tab] as T | undefined) ?? null
  }

  const keptPanes = computed(() => [...KEPT_TABS].filter((tab) => visited.has(tab)))
  const transientTab = computed(() => (KEPT_TABS.has(activeTab.value) ? null : activeTab.value))

  function whileResetting(run: () => void): void {
    resetting = true
    try {
      run()
    } finally {
      resetting = false
    }
  }

  /** Back to the first tab with no pane visited and no request waiting. */
  function reset(): void {
    for (const tab of Object.keys(requests) as HomeTab[]) delete requests[tab]
    whileResetting(() => (activeTab.value = INITIAL_TAB))
    visited.clear()
    visited.add(INITIAL_TAB)
  }

  /** Drops the overrides while `resetRoles` forgets the roles: the workbenches give way without a warning. */
  function resetRoles(resetRoleStores: () => void): void {
    whileResetting(() => {
      orderOverride.value = false
      deskOverride.value = false
      resetRoleStores()
    })
  }

  return { activeTab, visited, requests, orderOverride, deskOverride, keptPanes, transientTab, switchTab, ask, requestOf, reset, resetRoles }
}

export type HomeTabs = ReturnType<typeof useHomeTabs>
