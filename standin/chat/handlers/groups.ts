// Group calls: create, list, profiles and attributes, members and their roles, mutes and name cards,
// joining, quitting, dismissing, ownership and join applications.
import { TYPES } from '../constants'
import { type Application, type Handler, type Json, type Member, WorldError, type WorldGroup } from '../wire'
import type { WorldControls } from '../worldControls'

export function groupHandlers(w: WorldControls): Record<string, Handler> {
  return {
    createGroup: (session, [opts]) => {
      const o = (opts ?? {}) as Json
      const me = String(session.userId)
      const groupID = String(o.groupID ?? '') || `@TGS#${w.seq++}`
      if (w.groups.has(groupID)) throw new WorldError(10025, 'group id already used')
      const g: WorldGroup = {
        groupID,
        name: String(o.name ?? groupID),
        avatar: String(o.avatar ?? ''),
        type: String(o.type ?? TYPES.GRP_WORK),
        introduction: String(o.introduction ?? ''),
        notification: String(o.notification ?? ''),
        ownerID: me,
        createTime: Math.floor(w.now() / 1000),
        muteAllMembers: false,
        joinOption: String(o.joinOption ?? TYPES.JOIN_OPTIONS_NEED_PERMISSION),
        inviteOption: String(o.inviteOption ?? TYPES.INVITE_OPTIONS_FREE_ACCESS),
        members: new Map(),
        applications: [],
        attributes: {},
        customInfo: {},
      }
      w.groups.set(groupID, g)
      w.addMember(g, me, 'Owner')
      for (const m of Array.isArray(o.memberList) ? o.memberList : []) {
        const id = String((m as Json)?.userID ?? '')
        if (id && id !== me) w.addMember(g, id)
      }
      w.groupsChanged(g.members.keys())
      return { group: w.groupView(g, me) }
    },
    getGroupList: (session) => ({
      groupList: [...w.groups.values()]
        .filter((g) => g.members.has(String(session.userId)) && g.type !== TYPES.GRP_AVCHATROOM)
        .map((g) => w.groupView(g, String(session.userId))),
    }),
    getGroupProfile: (session, [opts]) => {
      const g = w.group(((opts ?? {}) as Json).groupID)
      return { group: w.groupView(g, String(session.userId)) }
    },
    searchGroupByID: (_session, [id]) => ({ group: w.groupView(w.group(id)) }),
    getGroupAttributes: (_session, [opts]) => {
      const o = (opts ?? {}) as Json
      const g = w.group(o.groupID)
      const keys = Array.isArray(o.keyList) && o.keyList.length ? (o.keyList as string[]) : Object.keys(g.attributes)
      return { groupAttributes: Object.fromEntries(keys.filter((k) => k in g.attributes).map((k) => [k, g.attributes[k]])) }
    },
    getGroupOnlineMemberCount: (_session, [id]) => {
      const g = w.group(id)
      return { memberCount: [...g.members.keys()].filter((u) => w.sessionsOf(u).length > 0).length }
    },
    getGroupMemberList: (session, [opts]) => {
      const o = (opts ?? {}) as Json
      const g = w.group(o.groupID)
      w.member(g, String(session.userId))
      const all = [...g.members.values()]
      const offset = Math.max(0, Number(o.offset) || 0)
      const count = Math.min(Math.max(Number(o.count) || 15, 1), 100)
      const page = all.slice(offset, offset + count).map((m) => w.memberView(g, m))
      return { memberList: page, offset: offset + count < all.length ? offset + count : 0 }
    },
    getGroupMemberProfile: (_session, [opts]) => {
      const o = (opts ?? {}) as Json
      const g = w.group(o.groupID)
      const ids = ((o.userIDList as unknown[] | undefined) ?? []).map(String)
      return { memberList: ids.map((id) => g.members.get(id)).filter((m): m is Member => !!m).map((m) => w.memberView(g, m)) }
    },
    updateGroupProfile: (session, [opts]) => {
      const o = (opts ?? {}) as Json
      const g = w.group(o.groupID)
      const me = String(session.userId)
      w.requireAdmin(g, me)
      const changes: Json[] = []
      const set = <K extends keyof WorldGroup>(key: K, field: string, label: number, value: unknown) => {
        if (value === undefined) return
        ;(g as unknown as Json)[key] = value
        changes.push({ type: label, value: typeof value === 'boolean' ? '' : String(value), boolValue: value === true })
        void field
      }
      set('name', 'name', 3, o.name === undefined ? undefined : String(o.name))
      set('avatar', 'avatar', 1, o.avatar === undefined ? undefined : String(o.avatar))
      set('introduction', 'introduction', 2, o.introduction === undefined ? undefined : String(o.introduction))
      set('notification', 'notification', 4, o.notification === undefined ? undefined : String(o.notification))
      set('muteAllMembers', 'muteAllMembers', 6, o.muteAllMembers === undefined ? undefined : o.muteAllMembers === true)
      set('joinOption', 'joinOption', 8, o.joinOption === undefined ? undefined : String(o.joinOption))
      if (o.inviteOption !== undefined) g.inviteOption = String(o.inviteOption)
      if (Array.isArray(o.groupCustomField)) {
        for (const field of o.groupCustomField as Json[]) {
          const key = String(field?.key ?? '').trim()
          if (key) g.customInfo[key] = String(field?.value ?? '')
        }
        changes.push({ type: 0, value: '' })
      }
      if (changes.length) w.groupTip(g.groupID, { operationType: TYPES.GRP_TIP_GRP_PROFILE_UPDATED, operatorID: me, groupChangeInfoList: changes })
      w.groupsChanged(g.members.keys())
      return { group: w.groupView(g, me) }
    },
    joinGroup: (session, [opts]) => {
      const o = (opts ?? {}) as Json
      const me = String(session.userId)
      const g = w.group(o.groupID)
      if (g.members.has(me)) return { status: TYPES.JOIN_STATUS_ALREADY_IN_GROUP, group: w.groupView(g, me) }
      if (g.type === TYPES.GRP_AVCHATROOM || g.joinOption === TYPES.JOIN_OPTIONS_FREE_ACCESS) {
        w.addMember(g, me)
        if (g.type !== TYPES.GRP_AVCHATROOM) {
          w.groupTip(g.groupID, { operationType: TYPES.GRP_TIP_MBR_JOIN, operatorID: me, userIDList: [me], memberList: [{ userID: me, nick: w.ensureUser(me).nick }] })
          w.groupsChanged([me])
        }
        return { status: TYPES.JOIN_STATUS_SUCCESS, group: w.groupView(g, me) }
      }
      if (g.joinOption === TYPES.JOIN_OPTIONS_DISABLE_APPLY) throw new WorldError(10007, 'group does not allow applications')
      const application: Application = { applicant: me, groupID: g.groupID, note: String(o.applyMessage ?? ''), addTime: Math.floor(w.now() / 1000) }
      g.applications = g.applications.filter((a) => a.applicant !== me).concat(application)
      for (const m of g.members.values()) {
        if (m.role === 'Member') continue
        w.injectSystemNotice(m.userID, {
          operationType: 1,
          operatorID: me,
          groupProfile: { groupID: g.groupID, name: g.name, type: g.type },
          handleMessage: application.note,
        })
      }
      return { status: TYPES.JOIN_STATUS_WAIT_APPROVAL }
    },
    quitGroup: (session, [id]) => {
      const g = w.group(id)
      const me = String(session.userId)
      const m = w.member(g, me)
      if (m.role === 'Owner' && g.type !== TYPES.GRP_AVCHATROOM) throw new WorldError(10009, 'the owner cannot quit')
      if (g.type !== TYPES.GRP_AVCHATROOM) w.groupTip(g.groupID, { operationType: TYPES.GRP_TIP_MBR_QUIT, operatorID: me })
      g.members.delete(me)
      w.groupsChanged([me])
      return { groupID: g.groupID }
    },
    dismissGroup: (session, [id]) => {
      const g = w.group(id)
      const me = String(session.userId)
      if (w.member(g, me).role !== 'Owner') throw new WorldError(10007, 'only the owner may dismiss')
      const members = [...g.members.keys()]
      w.groups.delete(g.groupID)
      for (const userId of members) {
        w.injectSystemNotice(userId, { operationType: 5, operatorID: me, groupProfile: { groupID: g.groupID, name: g.name, type: g.type } })
      }
      w.groupsChanged(members)
      return { groupID: g.groupID }
    },
    changeGroupOwner: (session, [opts]) => {
      const o = (opts ?? {}) as Json
      const g = w.group(o.groupID)
      const me = String(session.userId)
      const owner = w.member(g, me)
      if (owner.role !== 'Owner') throw new WorldError(10007, 'only the owner may transfer')
      const next = w.member(g, String(o.newOwnerID))
      owner.role = 'Member'
      next.role = 'Owner'
      g.ownerID = next.userID
      w.groupTip(g.groupID, { operationType: TYPES.GRP_TIP_GRP_PROFILE_UPDATED, operatorID: me, groupChangeInfoList: [{ type: 5, value: next.userID }] })
      return { group: w.groupView(g, me) }
    },
    addGroupMember: (session, [opts]) => {
      const o = (opts ?? {}) as Json
      const g = w.group(o.groupID)
      const me = String(session.userId)
      w.member(g, me)
      const ids = ((o.userIDList as unknown[] | undefined) ?? []).map(String)
      const existed = ids.filter((id) => g.members.has(id))
      const added = ids.filter((id) => !g.members.has(id))
      if (!added.length && existed.length) throw new WorldError(10013, 'already be a member')
      for (const id of added) w.addMember(g, id)
      if (added.length) {
        w.groupTip(g.groupID, { operationType: TYPES.GRP_TIP_MBR_JOIN, operatorID: me, userIDList: added, memberList: added.map((id) => ({ userID: id, nick: w.ensureUser(id).nick })) })
        w.groupsChanged(added)
      }
      return { successUserIDList: added, failureUserIDList: [], existedUserIDList: existed, group: w.groupView(g, me) }
    },
    deleteGroupMember: (session, [opts]) => {
      const o = (opts ?? {}) as Json
      const g = w.group(o.groupID)
      const me = String(session.userId)
      w.requireAdmin(g, me)
      const ids = ((o.userIDList as unknown[] | undefined) ?? []).map(String).filter((id) => g.members.has(id) && id !== g.ownerID)
      w.groupTip(g.groupID, { operationType: TYPES.GRP_TIP_MBR_KICKED_OUT, operatorID: me, userIDList: ids, memberList: ids.map((id) => ({ userID: id, nick: w.ensureUser(id).nick })) })
      for (const id of ids) g.members.delete(id)
      w.groupsChanged(ids)
      return { group: w.groupView(g, me), userIDList: ids }
    },
    setGroupMemberRole: (session, [opts]) => {
      const o = (opts ?? {}) as Json
      const g = w.group(o.groupID)
      const me = String(session.userId)
      if (w.member(g, me).role !== 'Owner') throw new WorldError(10007, 'only the owner may set admins')
      const target = w.member(g, String(o.userID))
      const role = String(o.role) === 'Admin' ? 'Admin' : 'Member'
      target.role = role
      w.groupTip(g.groupID, {
        operationType: role === 'Admin' ? TYPES.GRP_TIP_MBR_SET_ADMIN : TYPES.GRP_TIP_MBR_CANCELED_ADMIN,
        operatorID: me,
        userIDList: [target.userID],
        memberList: [{ userID: target.userID, nick: w.ensureUser(target.userID).nick }],
      })
      return { group: w.groupView(g, me) }
    },
    setGroupMemberMuteTime: (session, [opts]) => {
      const o = (opts ?? {}) as Json
      const g = w.group(o.groupID)
      const me = String(session.userId)
      w.requireAdmin(g, me)
      const target = w.member(g, String(o.userID))
      const seconds = Math.max(0, Number(o.muteTime) || 0)
      target.muteUntil = seconds > 0 ? w.now() + seconds * 1000 : 0
      w.groupTip(g.groupID, {
        operationType: TYPES.GRP_TIP_MBR_PROFILE_UPDATED,
        operatorID: me,
        userIDList: [target.userID],
        memberList: [{ userID: target.userID, nick: w.ensureUser(target.userID).nick, muteTime: seconds }],
      })
      return { group: w.groupView(g, me), member: w.memberView(g, target) }
    },
    setGroupMemberNameCard: (session, [opts]) => {
      const o = (opts ?? {}) as Json
      const g = w.group(o.groupID)
      const me = String(session.userId)
      const targetId = String(o.userID ?? me)
      if (targetId !== me) w.requireAdmin(g, me)
      w.member(g, targetId).nameCard = String(o.nameCard ?? '')
      return { group: w.groupView(g, me) }
    },
    getGroupApplicationList: (session) => {
      const me = String(session.userId)
      const list: Json[] = []
      for (const g of w.groups.values()) {
        if ((g.members.get(me)?.role ?? 'Member') === 'Member') continue
        list.push(...g.applications.map((a) => w.applicationView(a)))
      }
      return { applicationList: list }
    },
    handleGroupApplication: (session, [opts]) => {
      const o = (opts ?? {}) as Json
      const app = (o.application ?? {}) as Json
      const g = w.group(app.groupID)
      const me = String(session.userId)
      w.requireAdmin(g, me)
      const applicant = String(app.applicant ?? '')
      const pending = g.applications.find((a) => a.applicant === applicant)
      if (!pending) throw new WorldError(10024, 'application already handled')
      g.applications = g.applications.filter((a) => a !== pending)
      const agreed = String(o.handleAction) === 'Agree'
      if (agreed) {
        w.addMember(g, applicant)
        w.groupTip(g.groupID, { operationType: TYPES.GRP_TIP_MBR_JOIN, operatorID: applicant, userIDList: [applicant], memberList: [{ userID: applicant, nick: w.ensureUser(applicant).nick }] })
        w.groupsChanged([applicant])
      }
      // The applicant learns the answer from a system notice (2 approved, 3 refused).
      w.injectSystemNotice(applicant, {
        operationType: agreed ? 2 : 3,
        operatorID: me,
        groupProfile: { groupID: g.groupID, name: g.name, type: g.type },
        handleMessage: String(o.handleMessage ?? ''),
      })
      return { group: w.groupView(g, me) }
    },

  }
}
