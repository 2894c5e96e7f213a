// What the group dialogs share: the Enter of the dialog in front, the one change at a time with its
// toasts, and the full member list read afresh on opening. Closing, Escape and the dimmed layer are the
// base dialog's.
import { ref, shallowRef, type Ref, type ShallowRef } from 'vue'
import { isTopDialogLayer } from '@/core/escLayers'
import { toast } from '@/core/toast'
import { useWindowKeydown } from '@/core/windowKeydown'
import { imService, type GroupMember } from '@/im'
import { errorText, loadAllMembers } from './groupMembers'

/**
 * A key of the dialog that holds `inside` (Enter to confirm, Ctrl/⌘ + Enter to save): `handler` hears it
 * while the dialog is shown and in front of every other, and never during a text composition.
 */
export function useFrontDialogKeydown(open: () => boolean, inside: Ref<HTMLElement | null>, handler: (event: KeyboardEvent) => void): void {
  useWindowKeydown(
    open,
    (event) => {
      if (event.key !== 'Enter' || event.isComposing) return
      const mask = inside.value?.closest<HTMLElement>('.dialog-mask')
      if (mask && isTopDialogLayer(mask)) handler(event)
    },
    { capture: true },
  )
}

/** Ctrl (or ⌘) is held with the key. */
export const commandHeld = (event: KeyboardEvent) => event.metaKey || event.ctrlKey

export interface GroupChangeTexts {
  /** Toasted once the change is made. */
  success: string
  /** Toasted when the server gives no words of its own for the failure. */
  failure: string
}

export interface GroupChangeDialog {
  running: Ref<boolean>
  /** Makes the change unless one is under way; a success tells the chat service the group changed. */
  run: (change: (groupId: string) => Promise<unknown>, texts: GroupChangeTexts) => Promise<void>
}

/**
 * A dialog that makes one change to a group, asking first in a confirmation drawn above it (`confirming`).
 * A successful change puts the confirmation away, reports `updated` and closes the dialog.
 */
export function useGroupChangeDialog(
  props: { groupId: string },
  confirming: Ref<boolean>,
  emitUpdated: () => void,
  emitClose: () => void,
): GroupChangeDialog {
  const running = ref(false)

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

  return { running, run }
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
