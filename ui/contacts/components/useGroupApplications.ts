// The join applications of the groups the user runs: listed, followed while the panel shows them,
// agreed at once or rejected with an optional reason (Ctrl or ⌘ Enter confirms, Escape closes the
// reason). A failed answer reloads the list, so a handled application never lingers.
import { nextTick, ref } from 'vue'
import { isMacLikePlatformText } from '@/core/platform'
import { toast } from '@/core/toast'
import { applicantName, applicationKey } from '../contactRules'
import { contactsChat, type GroupApplication } from '../contactsChat'
import type { BusyAction } from './busyAction'

export function useGroupApplications(options: { busy: BusyAction; onCount: (count: number) => void }) {
  const { busyKey, runAction } = options.busy
  const applications = ref<GroupApplication[]>([])
  const rejectKey = ref('')
  const rejectReason = ref('')
  const rejectField = ref<HTMLTextAreaElement | null>(null)
  const setRejectField = (el: unknown) => {
    rejectField.value = el instanceof HTMLTextAreaElement ? el : null
  }
  const rejectHint = isMacLikePlatformText() ? '⌘ Enter 确认拒绝' : 'Ctrl Enter 确认拒绝'
  let unsubscribe: (() => void) | null = null

  async function loadApplications(): Promise<void> {
    const list = await contactsChat().getGroupApplications()
    applications.value = list
    if (rejectKey.value && !list.some((a) => applicationKey(a) === rejectKey.value)) rejectKey.value = ''
    options.onCount(list.length)
  }

  function removeApplication(a: GroupApplication): void {
    const key = applicationKey(a)
    applications.value = applications.value.filter((x) => applicationKey(x) !== key)
    options.onCount(applications.value.length)
  }

  async function agree(a: GroupApplication): Promise<void> {
    await runAction(
      `group-agree-${applicationKey(a)}`,
      async () => {
        await contactsChat().handleGroupApplication(a, 'agree')
        removeApplication(a)
        toast.success(`已同意 ${applicantName(a)} 入群`)
      },
      () => loadApplications().catch(() => {}),
    )
  }

  function openReject(a: GroupApplication): void {
    if (busyKey.value) return
    rejectKey.value = applicationKey(a)
    rejectReason.value = ''
    void nextTick(() => rejectField.value?.focus())
  }

  async function confirmReject(a: GroupApplication): Promise<void> {
    await runAction(
      `group-reject-${applicationKey(a)}`,
      async () => {
        await contactsChat().handleGroupApplication(a, 'reject', rejectReason.value)
        rejectKey.value = ''
        removeApplication(a)
        toast.success('已拒绝入群申请')
      },
      () => loadApplications().catch(() => {}),
    )
  }

  function onRejectKey(event: KeyboardEvent, a: GroupApplication): void {
    if (event.key === 'Escape') {
      event.preventDefault()
      event.stopPropagation()
      rejectKey.value = ''
      return
    }
    if (event.key === 'Enter' && (event.metaKey || event.ctrlKey) && !event.isComposing) {
      event.preventDefault()
      void confirmReject(a)
    }
  }

  /** Follows the applications as they change, while `on`. */
  function subscribeApplications(on: boolean): void {
    unsubscribe?.()
    unsubscribe = on ? contactsChat().onGroupApplicationChanged(() => void loadApplications().catch(() => {})) : null
  }

  return { applications, rejectKey, rejectReason, setRejectField, rejectHint, loadApplications, agree, openReject, confirmReject, onRejectKey, subscribeApplications }
}
