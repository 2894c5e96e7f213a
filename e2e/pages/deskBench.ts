// A test-only page for the desk overview benchmark: the overview of a console with 6 authorizations and
// 120 packages, with the badge wall and the game catalog answered at once, measured from mount to the
// frame that shows the last package. Built only with ORVANE_E2E_PAGES=1. `window.__deskBench()` runs once
// and answers the milliseconds.
import { createApp, h } from 'vue'
import ProviderCenterOverview from '../../ui/market/desk/components/ProviderCenterOverview.vue'
import { readProviderConsole } from '../../ui/market/desk/providerConsole'
import { gameCatalogService, readGameCatalog } from '../../ui/market/gameCatalogService'

const GAMES = ['101', '102', '103']
const catalog = readGameCatalog(
  GAMES.map((id) => ({ id, gameName: `游戏${id}`, themeColor: '#7C3AED', zones: [1, 2, 3].map((n) => ({ id: `${id}${n}`, zoneCode: `z${n}`, zoneName: `${n}区`, sort: n })) })),
)

const data = readProviderConsole({
  profile: { providerNo: 'P1', publicUserId: 'OV1', displayName: '基准大神', status: 'ACTIVE', version: 1 },
  shop: { status: 'PUBLISHED', tags: ['a'], coverAssetId: 'neon', announcement: '公告', version: 1 },
  contracts: [{ contractNo: 'C1', status: 'ACTIVE', effective: true }],
  authorizations: Array.from({ length: 6 }, (_, i) => ({
    id: `A${i}`,
    gameId: GAMES[i % 3],
    gameName: `游戏${GAMES[i % 3]}`,
    serviceType: i < 3 ? 'COMPANION' : 'COACHING',
    status: 'ACTIVE',
    zoneIds: [`${GAMES[i % 3]}1`],
  })),
  packages: Array.from({ length: 120 }, (_, i) => ({
    id: String(9000 + i),
    authorizationId: `A${Math.floor(i / 20)}`,
    packageName: `套餐 ${i}`,
    price: `${10 + (i % 50)}.50`,
    listed: i % 7 !== 0,
    vipLocked: i % 11 === 0,
    minVipLevel: i % 11 === 0 ? 2 : 0,
    groupId: `G${Math.floor(i / 10)}`,
    groupName: `分组 ${Math.floor(i / 10)}`,
    serviceSpec: '1 小时',
    zoneIds: i % 5 === 0 ? [] : [`${GAMES[Math.floor(i / 20) % 3]}${(i % 3) + 1}`],
  })),
})

gameCatalogService.fetchEnabled = async () => catalog

declare global {
  interface Window {
    __deskBench?: () => Promise<number>
  }
}

window.__deskBench = () =>
  new Promise((resolve) => {
    const host = document.getElementById('app') as HTMLElement
    host.textContent = ''
    const started = performance.now()
    const app = createApp({ render: () => h(ProviderCenterOverview, { data, canEdit: true, savingListings: new Set<string>(), loadBadgeWall: async () => [] }) })
    const check = () => {
      if (document.querySelector('[data-testid="package-9119"]')) {
        requestAnimationFrame(() => {
          const elapsed = performance.now() - started
          app.unmount()
          resolve(elapsed)
        })
      } else requestAnimationFrame(check)
    }
    app.mount(host)
    ;(window as unknown as { __deskMountMs: number }).__deskMountMs = performance.now() - started
    requestAnimationFrame(check)
  })
