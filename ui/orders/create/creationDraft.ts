// The request id and the created order of one creation form. The form keeps one id while what it would
// create stays the same, so a repeated press after a lost answer is recognised by the server as the same
// request; a change of game, type, zone, package, staff preference, schedule or note draws a new one.
// Once an order is created it is kept (and the requirement fields are frozen) until the game, type, zone
// or package changes, which starts a new order; "继续支付" pays the kept order without creating again.
import { createRequestIdKeeper, uuid } from '@/core/requestIdKeeper'

export interface DraftContent {
  gameId: string
  serviceType: string
  zoneId: string
  packageId: string
  preference?: string
  schedule?: string
  note?: string
}

/** What names the order itself; a change of these starts a new order. */
function orderKey(content: DraftContent): string {
  return JSON.stringify([content.gameId, content.serviceType, content.zoneId, content.packageId])
}

export function createCreationDraft<Order>(mint: () => string = uuid) {
  const keeper = createRequestIdKeeper(mint)
  let created: { key: string; order: Order } | null = null

  return {
    /** The request id for creating this content. */
    requestIdFor(content: DraftContent): string {
      return keeper.idFor({ ...content, schedule: (content.schedule ?? '').trim(), note: (content.note ?? '').trim() })
    },
    /** Draws a new id for the same content (a retry the server asked for under another id). */
    renewRequestId(): void {
      keeper.reset()
    },
    /** The created order, when it still belongs to this content. */
    createdFor(content: DraftContent): Order | null {
      return created && created.key === orderKey(content) ? created.order : null
    },
    remember(content: DraftContent, order: Order): void {
      created = { key: orderKey(content), order }
      keeper.succeeded()
    },
    /** The kept order was paid: the next creation starts afresh. */
    paid(): void {
      created = null
      keeper.reset()
    },
  }
}

export type CreationDraft<Order> = ReturnType<typeof createCreationDraft<Order>>
