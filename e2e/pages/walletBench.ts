// A test-only page for the ledger benchmark: the ledger view over a fake repository that answers 1,000
// rows through the paged list, measured from the load to the frame that shows them (a virtual list draws
// the rows in view). Built only with
// ORVANE_E2E_PAGES=1. `window.__walletBench(n)` runs once and answers the milliseconds.
import { createApp, h } from 'vue'
import WalletBalanceLogs from '../../ui/wallet/components/WalletBalanceLogs.vue'
import { walletRepository } from '../../ui/wallet/walletRepository'
import { mapBalanceLog, type BalanceLog } from '../../ui/wallet/ledgerModel'

const TYPES = ['wallet_recharge', 'gift_send', 'provider_order_escrow', 'member_order', 'gift_receive', 'provider_order_reward']

function rows(count: number): BalanceLog[] {
  let balance = 1_000_000
  return Array.from({ length: count }, (_, index) => {
    const change = index % 3 === 0 ? 1234 : -567
    const before = balance
    balance -= change
    return mapBalanceLog({
      id: String(900000 + index),
      changeAmount: `${change < 0 ? '-' : ''}${Math.floor(Math.abs(change) / 100)}.${String(Math.abs(change) % 100).padStart(2, '0')}`,
      beforeBalance: `${Math.floor(before / 100)}.${String(before % 100).padStart(2, '0')}`,
      afterBalance: `${Math.floor(balance / 100)}.${String(balance % 100).padStart(2, '0')}`,
      bizType: TYPES[index % TYPES.length],
      remark: `流水 ${index}`,
      createTime: '2026-05-17 12:30:00',
    })
  })
}

declare global {
  interface Window {
    __walletBench?: (count: number) => Promise<number>
  }
}

window.__walletBench = (count) =>
  new Promise((resolve) => {
    const all = rows(count)
    walletRepository.loadBalanceLogs = async ({ page, pageSize = all.length }) => ({ rows: all.slice((page - 1) * pageSize, page * pageSize), total: all.length })
    const host = document.getElementById('app') as HTMLElement
    host.textContent = ''
    const started = performance.now()
    const app = createApp({ render: () => h(WalletBalanceLogs) })
    const check = () => {
      const shown = document.querySelector('[data-testid="wallet-logs"]')?.getAttribute('data-count')
      if (shown === String(count) && document.querySelector('[data-testid="wallet-log-row"]')) {
        requestAnimationFrame(() => {
          const elapsed = performance.now() - started
          app.unmount()
          resolve(elapsed)
        })
      } else requestAnimationFrame(check)
    }
    app.mount(host)
    requestAnimationFrame(check)
  })
