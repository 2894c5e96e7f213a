// Muting or unmuting a conversation from the chat view. Messages of the moment may still arrive from
// before the change reached the chat service, so attention is held back for 1,800 ms; then the chat
// service's remind type changes and the server's do-not-disturb record follows (its failure does not
// undo the mute the user sees).
import { imService } from '@/im'
import { businessConversationId } from './conversationRows'
import { conversationDndRepository } from './conversationDndRepository'

export const MUTE_HOLD_BACK_MS = 1800

let suppressedUntil = 0

/** Opens (or extends) the window in which no attention item is built; an earlier end never shortens it. */
export function holdBackAttention(now = Date.now(), ms = MUTE_HOLD_BACK_MS): void {
  suppressedUntil = Math.max(suppressedUntil, now + ms)
}

export function attentionSuppressedUntil(): number {
  return suppressedUntil
}

export function resetAttentionHoldBack(): void {
  suppressedUntil = 0
}

export interface MuteTarget {
  conversationId: string
  kind: 'c2c' | 'group'
  userId: string
}

export interface MuteDeps {
  setConversationMuted(target: MuteTarget, muted: boolean): Promise<void>
  setMuted(businessId: string, muted: boolean): Promise<void>
  now(): number
}

const defaultDeps: MuteDeps = {
  setConversationMuted: (target, muted) => imService.setConversationMuted(target, muted),
  setMuted: (id, muted) => conversationDndRepository.setMuted(id, muted),
  now: () => Date.now(),
}

/** Fails when the chat service refuses; the server record's failure is ignored. */
export async function muteConversation(target: MuteTarget, muted: boolean, deps: MuteDeps = defaultDeps): Promise<void> {
  holdBackAttention(deps.now())
  await deps.setConversationMuted(target, muted)
  const id = businessConversationId({ id: target.conversationId, kind: target.kind, userId: target.userId })
  if (!id) return
  try {
    await deps.setMuted(id, muted)
  } catch {
    // The chat service already stays silent; the platform's pushes catch up on the next change.
  }
}
