// The state of the group management dialog: the group's profile and, for its owner and administrators,
// every member, loaded afresh on each change the chat service reports; and the group-wide changes (mute
// all, the join and invite options) and the member role and mute-release changes, each told to the chat
// views once it is made.
import { computed, onScopeDispose, reactive, ref, shallowRef } from 'vue'
import { toast } from '@/core/toast'
import { imService, type GroupMember, type GroupProfile, type GroupSummary } from '@/im'
import { GROUP_INVITE_OPTIONS, GROUP_JOIN_OPTIONS, groupPermissions, hasManagerPowers, isAdminRole, isPlainMemberRole, isWorkGroupType, muteActive, readGroupOption, type GroupOption } from '../groupRules'
import { errorText, loadAllMembers } from '../groupMembers'

export interface GroupManageOptions {
  groupId: () => string
  /** The dialog shows: only then are the chat service's changes followed. */
  open: () => boolean
  onUpdated: () => void
}

export function useGroupManage(options: GroupManageOptions) {
  const profile = shallowRef<GroupProfile | null>(null)
  const members = shallowRef<GroupMember[]>([])
  const loading = ref(false)
  const membersLoading = ref(false)
  let loadRequest = 0

  const rights = computed(() => groupPermissions(profile.value?.groupType, profile.value?.role, 'manage'))
  const isWork = computed(() => isWorkGroupType(profile.value?.groupType))
  const plainMembers = computed(() => members.value.filter((member) => isPlainMemberRole(member.role)))
  const mutedMembers = computed(() => members.value.filter((member) => muteActive(member.muteTime)))
  const admins = computed(() => members.value.filter((member) => isAdminRole(member.role)))

  async function load(): Promise<void> {
    const groupId = options.groupId()
    if (!groupId) return
    const mine = ++loadRequest
    loading.value = true
    try {
      const answer = await imService.getGroupProfile(groupId)
      if (mine !== loadRequest) return
      profile.value = answer
      if (!answer || !hasManagerPowers(answer.role)) {
        members.value = []
        return
      }
      membersLoading.value = true
      try {
        const list = await loadAllMembers(groupId)
        if (mine === loadRequest) members.value = list
      } catch (error) {
        if (mine === loadRequest) toast.error(errorText(error, '加载群成员失败'))
      } finally {
        if (mine === loadRequest) membersLoading.value = false
      }
    } catch (error) {
      if (mine === loadRequest) toast.error(errorText(error, '加载群管理信息失败'))
    } finally {
      if (mine === loadRequest) loading.value = false
    }
  }

  /** Forgets the group and drops the answers still on their way. */
  function forget(): void {
    loadRequest += 1
    profile.value = null
    members.value = []
    loading.value = false
    membersLoading.value = false
  }

  const onGroupList = (list: GroupSummary[]) => {
    if (options.open() && (list.length === 0 || list.some((group) => group.groupID === options.groupId()))) void load()
  }
  const onGroupTip = (groupId: string) => {
    if (options.open() && groupId === options.groupId()) void load()
  }
  imService.addOnGroupListUpdatedListener(onGroupList)
  imService.addOnGroupTipChangedListener(onGroupTip)
  onScopeDispose(() => {
    imService.removeOnGroupListUpdatedListener(onGroupList)
    imService.removeOnGroupTipChangedListener(onGroupTip)
  })

  // ---- Changes ----

  const busy = reactive({ muteAll: false, option: false, mute: false, unmute: '', admin: false, removeAdmin: '' })
  const isBusy = computed(() => busy.muteAll || busy.option || busy.mute || busy.unmute !== '' || busy.admin || busy.removeAdmin !== '')

  function afterChange(): void {
    imService.notifyGroupProfileUpdated(options.groupId())
    void load()
    options.onUpdated()
  }

  async function toggleMuteAll(): Promise<void> {
    if (busy.muteAll || !profile.value) return
    const next = !profile.value.muteAllMembers
    busy.muteAll = true
    try {
      await imService.updateGroupProfile({ groupID: options.groupId(), muteAllMembers: next })
      afterChange()
      toast.success(next ? '已开启全员禁言' : '已关闭全员禁言')
    } catch (error) {
      toast.error(errorText(error, '群管理设置更新失败'))
    } finally {
      busy.muteAll = false
    }
  }

  const optionOverlay = ref<'join' | 'invite' | null>(null)
  const optionList = computed<readonly GroupOption[]>(() => (optionOverlay.value === 'invite' ? GROUP_INVITE_OPTIONS : GROUP_JOIN_OPTIONS))
  const currentOption = computed(() => (optionOverlay.value ? readGroupOption(optionOverlay.value === 'join' ? profile.value?.joinOption : profile.value?.inviteOption, optionOverlay.value) : ''))

  async function chooseOption(value: string): Promise<void> {
    const kind = optionOverlay.value
    if (!kind || busy.option) return
    if (value === currentOption.value) {
      optionOverlay.value = null
      return
    }
    busy.option = true
    try {
      const groupID = options.groupId()
      await imService.updateGroupProfile(kind === 'join' ? { groupID, joinOption: value } : { groupID, inviteOption: value })
      afterChange()
      toast.success(kind === 'join' ? '加群方式已更新' : '邀请选项已更新')
    } catch (error) {
      toast.error(errorText(error, '群管理设置更新失败'))
    } finally {
      busy.option = false
      optionOverlay.value = null
    }
  }

  async function unmute(member: GroupMember): Promise<void> {
    if (busy.unmute) return
    busy.unmute = member.userID
    try {
      await imService.muteGroupMember(options.groupId(), member.userID, 0)
      afterChange()
      toast.success('已解除成员禁言')
    } catch (error) {
      toast.error(errorText(error, '解除成员禁言失败'))
    } finally {
      busy.unmute = ''
    }
  }

  /** Makes the chosen members administrators one after another; true once all of them are. */
  async function addAdmins(userIds: readonly string[]): Promise<boolean> {
    if (busy.admin || userIds.length === 0) return false
    busy.admin = true
    try {
      for (const userId of [...userIds]) await imService.setGroupMemberRole(options.groupId(), userId, 'Admin')
      afterChange()
      toast.success('管理员已更新')
      return true
    } catch (error) {
      toast.error(errorText(error, '添加管理员失败'))
      void load()
      return false
    } finally {
      busy.admin = false
    }
  }

  async function removeAdmin(member: GroupMember): Promise<void> {
    if (busy.removeAdmin) return
    busy.removeAdmin = member.userID
    try {
      await imService.setGroupMemberRole(options.groupId(), member.userID, 'Member')
      afterChange()
      toast.success('已取消管理员')
    } catch (error) {
      toast.error(errorText(error, '取消管理员失败'))
    } finally {
      busy.removeAdmin = ''
    }
  }

  return {
    profile,
    members,
    loading,
    membersLoading,
    rights,
    isWork,
    plainMembers,
    mutedMembers,
    admins,
    busy,
    isBusy,
    optionOverlay,
    optionList,
    currentOption,
    load,
    forget,
    afterChange,
    toggleMuteAll,
    chooseOption,
    unmute,
    addAdmins,
    removeAdmin,
  }
}
