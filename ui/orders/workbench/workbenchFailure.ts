// How both staff workbenches treat a failed call. A 403 answer means the server no longer grants the
// role: the role is revoked from the capability store, which makes the home view drop the tab, and no
// error is shown for the call itself. Other failures toast the server's message (or the caller's
// fallback text) unless the call was a silent refresh.
import { toApiError, type ApiError } from '@/core/envelope'
import { toast } from '@/core/toast'
import { staffCapabilitiesStore, type StaffRole } from '../staffCapabilitiesStore'

export type WorkbenchFailureOutcome = 'forbidden' | 'silent' | 'shown'

/** Whether the failure is the server's 403 forbidden. */
export function isForbiddenFailure(error: unknown): boolean {
  return toApiError(error, '').forbidden
}

/** Revokes the role when the failure is a 403; answers whether it was. */
export function revokeOnForbidden(error: unknown, role: StaffRole): boolean {
  if (!isForbiddenFailure(error)) return false
  staffCapabilitiesStore.revokeRole(role)
  return true
}

export interface WorkbenchFailureOptions {
  role: StaffRole
  /** Shown when the failure carries no message of its own. */
  fallback: string
  /** A background refresh: nothing is shown, but a 403 still revokes the role. */
  silent?: boolean
}

/** Applies the workbench rule to one failure and says what was done with it. */
export function reportWorkbenchFailure(error: unknown, options: WorkbenchFailureOptions): WorkbenchFailureOutcome {
  if (revokeOnForbidden(error, options.role)) return 'forbidden'
  if (options.silent) return 'silent'
  toast.error(workbenchErrorText(error, options.fallback))
  return 'shown'
}

/** The text a failure shows: the server's message, else the fallback. */
export function workbenchErrorText(error: unknown, fallback: string): string {
  const failure: ApiError = toApiError(error, fallback)
  return failure.message || fallback
}
