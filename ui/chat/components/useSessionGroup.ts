// The open group of the chat header: its profile, group number and member counts (the online count
// refreshed every minute, everything again on a group tip), and the owner's or administrator's edits of
// the group name and of their own nickname in the group. The online count rests while the window is
// hidden or behind another one, as every repeating timer of a view does.
import { computed, onScopeDispose, reactive, toRefs, watch, type Ref } from 'vue'
import { useRestingInterval } from '@/core/restingInterval'
import { toast } from '@/core/toast'
import { groupRepository } from '@/contacts'
import { imService, type GroupProfile } from '@/im'
import { checkGroupName, groupRoleOf, headerRights, memberText } from '../sessionRules'

const MEMBER_REFRESH_MS = 60_000

export interface SessionGroupOptions {
  /** The chat service's id of the open group; empty while a one-to-one chat is open. */
  groupId: Readonly<Ref<string>>
  /** The member count on the conversation row, used while the service has none. */
  rowMembers: () => unknown
  /** The group's name or the nickname changed here, or a dialog changed the group. */
  onUpdated: () => void
}

function errorText(error: unknown, fallback: string): string {
  return error instanceof Error && error.message.trim() ? error.message : fallback
}

export function useSessionGroup(options: SessionGroupOptions) {
  const { groupId } = options
  const group = reactive({ profile: null as GroupProfile | null, groupNo: '', loading: false, total: null as number | null, online: null as number | null })
  const rights = computed(() => headerRights(group.profile, group.loading))
  const role = computed(() => (group.profile ? groupRoleOf(group.profile.role) : null))
  const members = computed(() => memberText(group.total, group.online))
  const name = reactive({ editing: false, saving: false, value: '' })
  const nick = reactive({ editing: false, saving: false, value: '' })
  let loadingGroup = false
  let refreshingMembers = false

  async function loadGroup(): Promise<void> {
    const id = groupId.value
    if (!id || loadingGroup) return
    loadingGroup = true
    group.loading = true
    try {
      const [profile, record] = await Promise.allSettled([imService.getGroupProfile(id), groupRepository.resolveByImGroupId(id)])
      if (id !== groupId.value) return
      if (profile.status === 'fulfilled' && profile.value) {
        group.profile = profile.value
        if (!name.editing) name.value = profile.value.name
        if (!nick.editing) nick.value = profile.value.selfNameCard
      }
      if (record.status === 'fulfilled' && record.value) group.groupNo = record.value.groupNo
    } catch (error) {
      console.warn('[ChatSessionHeader] load group profile failed', error)
    } finally {
      loadingGroup = false
      group.loading = false
    }
  }

  async function refreshMembers(full: boolean): Promise<void> {
    const id = groupId.value
    if (!id || refreshingMembers) return
    refreshingMembers = true
    try {
      if (full) {
        const [info] = await imService.getGroupsInfo([id])
        const rowMembers = Math.floor(Number(options.rowMembers() ?? 0))
        group.total = info && info.memberCount > 0 ? info.memberCount : rowMembers > 0 ? rowMembers : group.total
      }
      const online = await imService.getGroupOnlineMemberCount(id)
      if (online !== null && id === groupId.value) group.online = online
    } catch (error) {
      console.warn('[ChatSessionHeader] refresh group online meta failed', error)
    } finally {
      refreshingMembers = false
    }
  }

  function onGroupList(list: { groupID: string }[]): void {
    if (list.length === 0 || list.some((item) => item.groupID === groupId.value)) void loadGroup()
  }

  function onGroupTip(id: string): void {
    if (id !== groupId.value) return
    void loadGroup()
    void refreshMembers(true)
  }

  const memberTimer = useRestingInterval(() => void refreshMembers(false), MEMBER_REFRESH_MS, () => groupId.value !== '')

  imService.addOnGroupListUpdatedListener(onGroupList)
  imService.addOnGroupTipChangedListener(onGroupTip)

  // ---- Edits ----

  /** Leaves both edits, except one that is being saved. */
  function leaveEdits(): void {
    if (!name.saving) name.editing = false
    if (!nick.saving) nick.editing = false
  }

  type EditField = 'name' | 'nick'
  const edits = { name, nick }

  function setDraft(field: EditField, value: string): void {
    edits[field].value = value
  }

  /** The edit button: starts the edit, or saves it while it is open. */
  function editOrSave(field: EditField): void {
    if (!edits[field].editing) edits[field].editing = true
    else if (field === 'name') void saveName()
    else void saveNick()
  }

  function cancelEdit(field: EditField): void {
    edits[field].editing = false
  }

  function afterGroupChange(): void {
    imService.notifyGroupProfileUpdated(groupId.value)
    options.onUpdated()
  }

  async function saveName(): Promise<void> {
    if (name.saving || !group.profile) return
    const check = checkGroupName(name.value, group.profile.name)
    if (check.kind === 'error') {
      toast.warning(check.message)
      return
    }
    if (check.kind === 'unchanged') {
      name.editing = false
      return
    }
    name.saving = true
    try {
      await imService.updateGroupProfile({ groupID: groupId.value, name: check.name })
      await groupRepository.syncProfile({ imGroupId: groupId.value, groupName: check.name }).catch((error: unknown) => console.warn('[ChatSessionHeader] sync group name failed', error))
      group.profile = { ...group.profile, name: check.name }
      name.editing = false
      afterGroupChange()
      toast.success('群名称已更新')
    } catch (error) {
      toast.error(errorText(error, '群名称保存失败'))
    } finally {
      name.saving = false
    }
  }

  async function saveNick(): Promise<void> {
    const self = imService.getLoginUserId()
    if (nick.saving || !group.profile || !self) return
    const value = nick.value.trim()
    if (value === (group.profile.selfNameCard ?? '').trim()) {
      nick.editing = false
      return
    }
    nick.saving = true
    try {
      if (value) await imService.setGroupMemberNameCard(groupId.value, self, value)
      else await groupRepository.clearSelfNameCard(groupId.value)
      group.profile = { ...group.profile, selfNameCard: value }
      nick.editing = false
      afterGroupChange()
      toast.success(value ? '群昵称已更新' : '已清空群昵称')
    } catch (error) {
      toast.error(errorText(error, '群昵称保存失败'))
    } finally {
      nick.saving = false
    }
  }

  async function copyGroupNo(): Promise<void> {
    try {
      await navigator.clipboard.writeText(group.groupNo)
      toast.success('已复制')
    } catch (error) {
      console.warn('[ChatSessionHeader] copy group no failed', error)
      toast.error('复制失败')
    }
  }

  watch(
    groupId,
    (id) => {
      Object.assign(group, { profile: null, groupNo: '', loading: false, total: null, online: null })
      name.editing = false
      nick.editing = false
      // Another group counts a full period from its own first load.
      memberTimer.restart()
      if (!id) return
      void loadGroup()
      void refreshMembers(true)
    },
    { immediate: true },
  )

  onScopeDispose(() => {
    imService.removeOnGroupListUpdatedListener(onGroupList)
    imService.removeOnGroupTipChangedListener(onGroupTip)
  })

  // One reactive record, so that a child the header hands it to reads its fields as they are.
  return reactive({ ...toRefs(group), rights, role, members, name, nick, loadGroup, leaveEdits, setDraft, editOrSave, cancelEdit, saveName, saveNick, copyGroupNo })
}

export type SessionGroup = ReturnType<typeof useSessionGroup>
