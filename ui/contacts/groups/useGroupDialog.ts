// What the group dialogs that change a group share: closing (never while a change is under way, also by
// Escape), the one change at a time with its toasts, and the full member list read afresh on opening.
import { ref, shallowRef, type Ref, type ShallowRef } from 'vue'
import { hasEscLayerAbove } from '@/core/escLayers'
import { toast } from '@/core/toast'
import { useWindowKeydown } from '@/core/windowKeydown'
import { imService, type GroupMember } from '@/im'
import { errorText, loadAllMembers } from './groupMembers'

export interface GroupDialogCloseOptions {
  /** Whether the dialog is shown; Escape is listened for only then. */
  open: () => boolean
  /** A change is under way: the dialog stays open and Escape is left to others. */
  busy: () => boolean
  /** Something drawn above the dialog (a confirmation, a cropper) takes Escape instead (default: never). */
  blocked?: () => boolean
  /** Tells the parent to close the dialog. */
  emitClose: () => void
}

export interface GroupDialogClose {
  /** The dialog's panel, so that a layer opened above it keeps Escape for itself. */
  panel: Ref<HTMLElement | null>
  close: () => void
}

export function useGroupDialogClose(options: GroupDialogCloseOptions): GroupDialogClose {
  const blocked = options.blocked ?? (() => false)
  const panel = ref<HTMLElement | null>(null)

  function close(): void {
    if (!options.busy()) options.emitClose()
  }

  useWindowKeydown(options.open, (event) => {
    if (event.key !== 'Escape' || event.isComposing || blocked() || options.busy() || hasEscLayerAbove(panel.value)) return
    event.preventDefault()
    close()
  })

  return { panel, close }
}

export interface GroupChangeTexts {
  /** Toasted once the change is made. */
  success: string
  /** Toasted when the server gives no words of its own for the failure. */
  failure: string
}

export interface GroupChangeDialog extends GroupDialogClose {
  running: Ref<boolean>
  /** Makes the change unless one is under way; a success tells the chat service the group changed. */
  run: (change: (groupId: string) => Promise<unknown>, texts: GroupChangeTexts) => Promise<void>
}

/**
 * A dialog that makes one change to a group, asking first in a confirmation drawn above it (`confirming`,
 * which takes Escape while shown). A successful change puts the confirmation away, reports `updated` and
 * closes the dialog.
 */
export function useGroupChangeDialog(
  props: { open: boolean; groupId: string },
  confirming: Ref<boolean>,
  emitUpdated: () => void,
  emitClose: () => void,
): GroupChangeDialog {
  const running = ref(false)
  const { panel, close } = useGroupDialogClose({
    open: () => props.open,
    busy: () => running.value,
    blocked: () => confirming.value,
    emitClose,
  })

  async function run(change: (groupId: string) => Promise<unknown>, texts: GroupChangeTexts): Promise<void> {
    if (running.value) return
    running.value = true
    try {
      await change(props.groupId.trim())
      imService.notifyGroupProfileUpdated(props.groupId.trim())
      toast.success(texts.success)
      confirming.value = false
      emitUpdated()
      emitClose()
    } catch (error) {
      toast.error(errorText(error, texts.failure))
    } finally {
      running.value = false
    }
  }

  return { running, run, panel, close }
}

export interface GroupMemberList {
  members: ShallowRef<GroupMember[]>
  loading: Ref<boolean>
  /** Reads every member of the group; only the latest read counts. */
  load: (groupId: string) => Promise<void>
  /** Forgets the members and any read still under way. */
  clear: () => void
}

export function useGroupMemberList(): GroupMemberList {
  const members = shallowRef<GroupMember[]>([])
  const loading = ref(false)
  let request = 0

  function clear(): void {
    request += 1
    members.value = []
    loading.value = false
  }

  async function load(groupId: string): Promise<void> {
    const mine = ++request
    loading.value = true
    try {
      const list = await loadAllMembers(groupId.trim())
      if (mine === request) members.value = list
    } catch (error) {
      if (mine === request) toast.error(errorText(error, '加载群成员失败'))
    } finally {
      if (mine === request) loading.value = false
    }
  }

  return { members, loading, load, clear }
}
