// What the private chat offers around a consultation: its summary strip, ending it, and sending a
// package or custom order to the peer. The order dialog itself belongs to the orders area; this module
// decides whether it may open and with what.
import { reactive } from 'vue'
import type { WorkbenchDialogOptions } from '@/core/workbenchDialog'
import { consultationSummaryText, quotePendingCount, type OrderQuote } from '@/orders'

export interface ConsultationFlowDeps {
  consultation(): OrderQuote | null
  /** Looks the open peer's consultation up again; answers it (or null). */
  lookup(): Promise<OrderQuote | null>
  forget(): void
  cancel(quote: OrderQuote): Promise<unknown>
  isOrderService(): boolean
  isProvider(): boolean
  confirm(options: WorkbenchDialogOptions): Promise<boolean>
  notify: { success(text: string): void; warning(text: string): void; error(text: string): void }
  quotesChanged(): void
}

export interface OrderDialogState {
  open: boolean
  packageMode: boolean
  consult: OrderQuote | null
  orderService: boolean
}

export function endConsultationMessage(quote: OrderQuote): string {
  const n = quotePendingCount(quote)
  return n > 0 ? `还没付款的 ${n} 单会一并作废，已付款的订单不受影响；买家之后再点「找客服」会重新分配客服。` : '买家之后再点「找客服」会重新分配客服。'
}

export function createConsultationFlows(deps: ConsultationFlowDeps) {
  const dialog = reactive<OrderDialogState>({ open: false, packageMode: false, consult: null, orderService: false })
  let ending = false

  return {
    dialog,
    summary(): string {
      return consultationSummaryText(deps.consultation())
    },
    async endConsultation(): Promise<void> {
      const quote = deps.consultation()
      if (!quote || ending) return
      const yes = await deps.confirm({ title: '结束这次咨询？', message: endConsultationMessage(quote), confirmText: '结束咨询', cancelText: '再想想', danger: true })
      if (!yes) return
      ending = true
      try {
        await deps.cancel(quote)
        deps.forget()
        deps.quotesChanged()
        deps.notify.success('已结束咨询')
      } catch (error) {
        deps.notify.error(error instanceof Error && error.message.trim() ? error.message : '结束咨询失败')
        await deps.lookup().catch(() => null)
      } finally {
        ending = false
      }
    },
    /** "发套餐" (package mode) or "自定义订单". */
    async openOrderDialog(packageMode: boolean): Promise<void> {
      let quote = deps.consultation()
      const staff = deps.isOrderService()
      if (staff || quote) quote = await deps.lookup().catch(() => null)
      if (!quote && !staff && !deps.isProvider()) {
        deps.notify.warning('这次咨询已经结束')
        return
      }
      if (quote && quote.status.toUpperCase() === 'SENT') {
        deps.notify.warning('这次咨询已发出过订单，请等买家付款或先结束咨询后再发')
        return
      }
      dialog.packageMode = packageMode
      dialog.consult = quote
      dialog.orderService = staff && !quote
      dialog.open = true
    },
    closeDialog(): void {
      dialog.open = false
    },
    async sent(): Promise<void> {
      deps.quotesChanged()
      if (deps.isOrderService()) await deps.lookup().catch(() => null)
    },
  }
}

export type ConsultationFlows = ReturnType<typeof createConsultationFlows>
