// The accept-limit dialog: a provider who may not take one more order (too many at once, no membership,
// too low a membership) is offered the way to the membership part of the desk instead of a bare error.
import { toApiError } from '@/core/envelope'
import type { WorkbenchDialogOptions } from '@/core/workbenchDialog'
import { youthModeGuard } from '@/core/youth/youthModeGuard'
import { ACCEPT_LIMIT_TITLES, openProviderDesk } from './serviceOrderRepository'

export type ConfirmFn = (options: WorkbenchDialogOptions) => Promise<boolean>

export async function showAcceptLimitDialog(title: string, message: string, confirm: ConfirmFn, onConfirm?: () => void): Promise<void> {
  const yes = await confirm({ title, message, confirmText: '去开通权益', cancelText: '我知道了' })
  if (!yes) return
  // Youth mode is asked first: a refused account stays where it is.
  if (youthModeGuard.blocks('开通权益')) return
  onConfirm?.()
  openProviderDesk({ section: 'contract', contractView: 'member' })
}

/**
 * Shows the dialog when the error is one of the accept-limit codes and answers true; otherwise false, and
 * the caller shows its own toast.
 */
export function handleAcceptLimitError(error: unknown, confirm: ConfirmFn, onConfirm?: () => void): boolean {
  const failure = toApiError(error, '')
  const title = ACCEPT_LIMIT_TITLES[failure.code]
  if (!title) return false
  void showAcceptLimitDialog(title, failure.message, confirm, onConfirm)
  return true
}
