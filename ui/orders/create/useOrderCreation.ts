// The create-then-pay flow both order forms share (the self order and the direct order of a provider's
// package): one creation at a time under the draft's request id, the payment of the created order, and a
// cancelled payment that leads to the order's sheet, so a created order is never lost.
import { computed, ref } from 'vue'
import { errorMessage } from '@/core/envelope'
import type { DetailSheetTarget } from '@/core/events'
import { toast } from '@/core/toast'
import { formatCents } from '@/core/money'
import { packageTemplateRepository } from '../packageTemplateRepository'
import type { ServiceOrder } from '../serviceOrder'
import { createCreationDraft, type DraftContent } from './creationDraft'

/** The requirement an order carries: the appointment time only for a companion service, and the note. */
export function requirementOf(content: DraftContent, companion: boolean): { scheduleText: string; buyerNote: string } {
  return { scheduleText: companion ? (content.schedule ?? '').trim() : '', buyerNote: (content.note ?? '').trim() }
}

export function useOrderCreation(options: { content: () => DraftContent; replace: (target: DetailSheetTarget) => void }) {
  const draft = createCreationDraft<ServiceOrder>()
  const busy = ref(false)
  const payOpen = ref(false)
  // The draft is plain state: the revision tells the view when it remembered or released an order.
  const revision = ref(0)
  const createdOrder = computed(() => {
    void revision.value
    return draft.createdFor(options.content())
  })

  /** What the payment asks: the created order's total, else the chosen package's price. */
  function payAmountText(priceCents: number | null | undefined): string {
    return formatCents(createdOrder.value?.totalCents ?? priceCents ?? 0)
  }

  /** Opens the payment again when the order of this content is already created; says whether it did. */
  function resumePayment(): boolean {
    if (createdOrder.value) payOpen.value = true
    return Boolean(createdOrder.value)
  }

  /** Creates the order of the current content under its request id, then asks for the fund password. */
  async function create<T extends DraftContent>(run: (snapshot: T, requestId: string) => Promise<ServiceOrder>, fallback: string): Promise<void> {
    busy.value = true
    const snapshot = { ...options.content() } as T
    try {
      const order = await run(snapshot, draft.requestIdFor(snapshot))
      draft.remember(snapshot, order)
      revision.value += 1
      payOpen.value = true
    } catch (error) {
      toast.error(errorMessage(error, fallback))
    } finally {
      busy.value = false
    }
  }

  async function pay(password: string, paidText: string): Promise<void> {
    const order = createdOrder.value
    if (!order || busy.value) return
    busy.value = true
    try {
      await packageTemplateRepository.pay(order, password)
      payOpen.value = false
      draft.paid()
      revision.value += 1
      toast.success(paidText)
      options.replace({ kind: 'order', orderId: order.id })
    } catch (error) {
      toast.error(errorMessage(error, '支付服务订单失败'))
    } finally {
      busy.value = false
    }
  }

  function cancelPay(): void {
    payOpen.value = false
    const order = createdOrder.value
    if (!order) return
    toast.info('订单已创建，可在「我买的服务」中继续支付')
    options.replace({ kind: 'order', orderId: order.id })
  }

  return { draft, busy, payOpen, createdOrder, payAmountText, resumePayment, create, pay, cancelPay }
}
