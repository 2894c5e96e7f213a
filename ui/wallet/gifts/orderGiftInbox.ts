// The provider's inbox of order thank-you gifts: pending effects are fetched (only with an access token,
// only while the page is visible), played newest last, remembered as played for the life of the page and
// then marked shown on the server. Errors are silent: unmarked effects come back next time, and the
// played set keeps them from playing twice.
import { StorageKeys, storage } from '@/core/storage'
import { parseBrenvoBusinessCard } from '../businessCard'
import { giftRepository, type OrderGiftEffect } from './giftRepository'
import { playReward, rewardVisualFromGiftCard, type RewardVisual } from './rewardQueue'

export const ORDER_REVIEW_GIFT_BIZ_TYPE = 'ORDER_REVIEW_GIFT'
export const ORDER_EFFECT_REFRESH_MS = 3000

export interface InboxDeps {
  pending(): Promise<OrderGiftEffect[]>
  markShown(giftNos: string[]): Promise<void>
  play(visual: RewardVisual): void
  signedIn(): boolean
  hidden(): boolean
}

const defaultDeps: InboxDeps = {
  pending: () => giftRepository.pendingOrderEffects(),
  markShown: (giftNos) => giftRepository.markOrderEffectsShown(giftNos),
  play: playReward,
  signedIn: () => Boolean(storage.get(StorageKeys.accessToken)),
  hidden: () => document.visibilityState === 'hidden',
}

let deps: InboxDeps = defaultDeps
const played = new Set<string>()
let running = false
let rerun = false

export function setOrderGiftInboxDeps(next: Partial<InboxDeps> | null): void {
  deps = next ? { ...defaultDeps, ...next } : defaultDeps
}

export function effectVisual(effect: OrderGiftEffect): RewardVisual {
  const card = parseBrenvoBusinessCard(effect.customElemData)
  const gift = card?.kind === 'gift' ? card : null
  const base: RewardVisual = gift ? rewardVisualFromGiftCard(gift) : { name: '礼物' }
  const sender = effect.senderName || '老板'
  return {
    ...base,
    headline: `${sender} 送你「${gift?.giftName ?? '礼物'}」`,
    subline: effect.rating > 0 ? `${effect.rating} 星好评 · 感谢你这一单的用心服务` : '感谢你这一单的用心服务',
  }
}

async function pass(): Promise<void> {
  if (deps.hidden()) return
  const effects = (await deps.pending()).filter((effect) => !played.has(effect.giftNo))
  if (effects.length === 0 || !deps.signedIn()) return
  for (const effect of [...effects].reverse()) {
    deps.play(effectVisual(effect))
    played.add(effect.giftNo)
  }
  await deps.markShown(effects.map((effect) => effect.giftNo))
}

export async function refreshOrderGiftEffects(): Promise<void> {
  if (!deps.signedIn()) return
  if (running) {
    rerun = true
    return
  }
  running = true
  try {
    do {
      rerun = false
      await pass().catch(() => {})
    } while (rerun)
  } finally {
    running = false
  }
}

/** Refreshes now, then on focus and visibility changes at most every 3 s; answers the detach function. */
export function attachOrderGiftEffectInbox(now: () => number = Date.now): () => void {
  let last = now()
  void refreshOrderGiftEffects()
  const onWake = () => {
    if (deps.hidden() || now() - last < ORDER_EFFECT_REFRESH_MS) return
    last = now()
    void refreshOrderGiftEffects()
  }
  window.addEventListener('focus', onWake)
  document.addEventListener('visibilitychange', onWake)
  return () => {
    window.removeEventListener('focus', onWake)
    document.removeEventListener('visibilitychange', onWake)
  }
}

export function clearOrderGiftEffects(): void {
  played.clear()
  rerun = false
}
