// How the chat world keeps and shows its records: sessions and event delivery, storing and viewing
// messages, conversations with their unread counts and @ notes, group and member views, group tips and
// the change events that follow them.
import { EVENT, TYPES } from './constants'
import { type Application, type ConvState, type Json, MESSAGE_DEFAULTS, type Member, STATUS_UNSUPPORTED_MESSAGE, type Stored, WorldError, type WorldGroup, type WorldSession, type WorldUser, showText, simplified, wirePayload } from './wire'
import { WorldState } from './worldState'

export abstract class WorldModel extends WorldState {
  // ---- Sessions ----

  openSession(emit: (event: string, data: unknown) => void): WorldSession {
    const session: WorldSession = { id: this.nextSessionId++, userId: null, userSig: '', emit }
    this.sessions.add(session)
    return session
  }

  closeSession(session: WorldSession): void {
    const userId = session.userId
    session.userId = null
    this.sessions.delete(session)
    if (userId) this.statusChanged(userId)
  }

  /** Methods that the SDK double lacks right now. */

  registerUser(profile: Partial<WorldUser> & { userID: string }): WorldUser {
    const existing = this.users.get(profile.userID)
    const user: WorldUser = {
      userID: profile.userID,
      nick: profile.nick ?? existing?.nick ?? '',
      avatar: profile.avatar ?? existing?.avatar ?? '',
      selfSignature: profile.selfSignature ?? existing?.selfSignature ?? '',
      gender: profile.gender ?? existing?.gender ?? TYPES.GENDER_UNKNOWN,
      location: profile.location ?? existing?.location ?? '',
    }
    this.users.set(user.userID, user)
    return user
  }


  // ---- Internals ----

  keyFor(userId: string, conversationID: string): string {
    return conversationID.startsWith('GROUP') ? `group:${conversationID.slice(5)}` : this.c2cKey(userId, conversationID.slice(3))
  }

  ensureUser(userId: string): WorldUser {
    return this.users.get(userId) ?? this.registerUser({ userID: userId, nick: userId })
  }

  sessionsOf(userId: string): WorldSession[] {
    return [...this.sessions].filter((s) => s.userId === userId)
  }

  emitTo(session: WorldSession, event: string, data: unknown): void {
    this.onEvent?.(session.id, event, data)
    try {
      session.emit(event, data)
    } catch {
      // A broken receiver must not stop delivery to the others.
    }
  }

  emitUser(userId: string, event: string, data: unknown): void {
    for (const s of this.sessionsOf(userId)) this.emitTo(s, event, data)
  }

  state(userId: string, conversationID: string): ConvState {
    let map = this.convState.get(userId)
    if (!map) {
      map = new Map()
      this.convState.set(userId, map)
    }
    let st = map.get(conversationID)
    if (!st) {
      st = { unreadCount: 0, isPinned: false, draftText: '', messageRemindType: TYPES.MSG_REMIND_ACPT_AND_NOTE, hidden: false }
      map.set(conversationID, st)
    }
    return st
  }

  c2cKey(a: string, b: string): string {
    return a < b ? `c2c:${a}|${b}` : `c2c:${b}|${a}`
  }

  keyOf(msg: Json): string {
    return msg.conversationType === TYPES.CONV_GROUP ? `group:${String(msg.to)}` : this.c2cKey(String(msg.from), String(msg.to))
  }

  group(groupID: unknown): WorldGroup {
    const g = this.groups.get(String(groupID ?? ''))
    if (!g) throw new WorldError(10010, 'group does not exist or has been dismissed')
    return g
  }

  member(g: WorldGroup, userId: string): Member {
    const m = g.members.get(userId)
    if (!m) throw new WorldError(10007, 'not a member of the group')
    return m
  }

  requireAdmin(g: WorldGroup, userId: string): Member {
    const m = this.member(g, userId)
    if (m.role === 'Member') throw new WorldError(10007, 'no permission')
    return m
  }

  /** The message as `viewer` sees it. */
  viewOf(stored: Stored, viewer: string): Json {
    const msg = stored.msg
    const own = msg.from === viewer
    const isGroup = msg.conversationType === TYPES.CONV_GROUP
    const peer = own ? String(msg.to) : String(msg.from)
    // Stored messages already hold every field (see `store`), so one clone makes the view: V8 copies
    // a single spread source quickly, two sources this wide a hundred times slower.
    const view: Json = { ...msg }
    view.conversationID = isGroup ? `GROUP${String(msg.to)}` : `C2C${peer}`
    view.flow = own ? 'out' : 'in'
    view.isPeerRead = own && !isGroup ? stored.readBy.has(peer) : false
    if (!isGroup && msg.needReadReceipt) view.readReceiptInfo = { isPeerRead: stored.readBy.has(own ? peer : viewer) }
    const sender = this.users.get(String(msg.from))
    if (sender) {
      view.nick = sender.nick
      view.avatar = sender.avatar
    }
    if (isGroup) {
      const g = this.groups.get(String(msg.to))
      view.nameCard = g?.members.get(String(msg.from))?.nameCard ?? ''
      if (msg.needReadReceipt) {
        const total = g ? g.members.size - 1 : 0
        const read = stored.readBy.size
        view.readReceiptInfo = { readCount: read, unreadCount: Math.max(0, total - read) }
      }
    }
    return view
  }

  recipientsOf(msg: Json): string[] {
    if (msg.conversationType === TYPES.CONV_GROUP) {
      const g = this.groups.get(String(msg.to))
      return g ? [...g.members.keys()] : []
    }
    return [...new Set([String(msg.from), String(msg.to)])]
  }

  store(input: Json, sender: string, sourceSession?: WorldSession, at: { timeMs?: number; quiet?: boolean } = {}): Json {
    const isGroup = input.conversationType === TYPES.CONV_GROUP
    if (isGroup) {
      const g = this.group(input.to)
      if (g.type !== TYPES.GRP_AVCHATROOM) {
        const m = this.member(g, sender)
        if (!at.quiet && (m.muteUntil > this.now() || (g.muteAllMembers && m.role === 'Member'))) {
          throw new WorldError(10017, 'forbidden to speak')
        }
      }
    } else if (!this.users.has(String(input.to))) {
      throw new WorldError(20003, 'invalid receiver account')
    }
    const msg: Json = Object.assign({}, MESSAGE_DEFAULTS, input, {
      from: sender,
      time: Math.floor((at.timeMs ?? this.now()) / 1000),
      sequence: this.seq++,
      status: 'success',
      isRevoked: false,
      isModified: at.quiet === true && input.isModified === true,
      conversationID: '',
      flow: 'out',
    })
    delete msg.onProgress
    msg.payload = wirePayload(msg.type, msg.payload)
    if (!msg.ID) msg.ID = `w-${String(msg.sequence)}-${Math.floor(Math.random() * 1e9)}`
    if (msg.type === TYPES.MSG_MERGER) msg.payload = this.keepMergedList((msg.payload ?? {}) as Json)
    const stored: Stored = { msg, key: this.keyOf(msg), readBy: new Set(), hiddenFor: new Set() }
    const list = this.messages.get(stored.key) ?? []
    // Older history (seeds, bulk history) goes in by time; new messages always come last.
    if (at.timeMs !== undefined && list.length && Number(list[list.length - 1].msg.time) > Number(msg.time)) {
      // After every message of the same second or earlier (binary search: bulk history is long).
      let low = 0
      let high = list.length
      while (low < high) {
        const mid = (low + high) >> 1
        if (Number(list[mid].msg.time) <= Number(msg.time)) low = mid + 1
        else high = mid
      }
      list.splice(low, 0, stored)
    } else {
      list.push(stored)
    }
    this.messages.set(stored.key, list)
    this.byId.set(String(msg.ID), stored)
    if (at.quiet) return this.viewOf(stored, sender)

    const group = isGroup ? this.groups.get(String(msg.to)) : undefined
    const isChannel = group?.type === TYPES.GRP_AVCHATROOM
    for (const userId of this.recipientsOf(msg)) {
      const view = this.viewOf(stored, userId)
      const st = this.state(userId, String(view.conversationID))
      st.hidden = false
      if (userId !== sender && !isChannel) st.unreadCount += 1
      for (const s of this.sessionsOf(userId)) {
        // The sending instance learns of its own message from the send answer, other devices of
        // the same account from the event.
        if (s === sourceSession) continue
        this.emitTo(s, EVENT.MESSAGE_RECEIVED, [view])
      }
      if (!isChannel) this.conversationsChanged(userId)
    }
    return this.viewOf(stored, sender)
  }

  /**
   * A merged forward travels without its messages, as the service keeps large ones: the receiver
   * gets a `downloadKey` and fetches them with `downloadMergerMessage`.
   */
  keepMergedList(payload: Json): Json {
    const list = Array.isArray(payload.messageList) ? payload.messageList.map(simplified) : []
    if (!list.length) return payload
    const downloadKey = `merger-${this.seq}-${Math.floor(Math.random() * 1e9).toString(36)}`
    this.mergers.set(downloadKey, list)
    return { ...payload, messageList: [], downloadKey }
  }

  /** Like the SDK, the change event carries the whole conversation list, not only the changed rows. */
  conversationsChanged(userId: string): void {
    if (!this.sessionsOf(userId).length) return
    this.emitUser(userId, EVENT.CONVERSATION_LIST_UPDATED, this.conversationsOf(userId))
    this.emitUser(userId, EVENT.TOTAL_UNREAD_MESSAGE_COUNT_UPDATED, this.totalUnread(userId))
  }

  totalUnread(userId: string): number {
    // Conversations that do not notify (muted) stay out of the total, as the SDK counts it.
    let total = 0
    for (const c of this.conversationsOf(userId)) {
      if (c.messageRemindType === TYPES.MSG_REMIND_ACPT_AND_NOTE) total += Number(c.unreadCount) || 0
    }
    return total
  }

  /** The conversation's last message as `viewer` sees it (read from the store, without a full view). */
  lastMessageOf(stored: Stored, viewer: string): Json {
    const m = stored.msg
    const isGroup = m.conversationType === TYPES.CONV_GROUP
    const sender = this.users.get(String(m.from))
    return {
      lastTime: m.time,
      lastSequence: m.sequence,
      fromAccount: m.from,
      type: m.type,
      payload: m.payload,
      cloudCustomData: m.cloudCustomData ?? '',
      isRevoked: m.isRevoked === true,
      isPeerRead: m.from === viewer && !isGroup ? stored.readBy.has(String(m.to)) : false,
      nick: sender?.nick ?? '',
      nameCard: isGroup ? this.groups.get(String(m.to))?.members.get(String(m.from))?.nameCard ?? '' : '',
      messageForShow: showText(m),
      revoker: m.revoker ?? '',
    }
  }

  conversationsOf(userId: string): Json[] {
    this.ensureSeeded()
    const out: Json[] = []
    for (const [key, list] of this.messages) {
      const isGroup = key.startsWith('group:')
      let conversationID: string
      let group: WorldGroup | undefined
      let peer = ''
      if (isGroup) {
        group = this.groups.get(key.slice(6))
        if (!group || !group.members.has(userId) || group.type === TYPES.GRP_AVCHATROOM) continue
        conversationID = `GROUP${group.groupID}`
      } else {
        const [a, b] = key.slice(4).split('|')
        if (a !== userId && b !== userId) continue
        peer = a === userId ? b : a
        conversationID = `C2C${peer}`
      }
      const st = this.state(userId, conversationID)
      if (st.hidden) continue
      let lastIndex = list.length - 1
      while (lastIndex >= 0 && list[lastIndex].hiddenFor.has(userId)) lastIndex -= 1
      if (lastIndex < 0) continue
      out.push({
        conversationID,
        type: isGroup ? TYPES.CONV_GROUP : TYPES.CONV_C2C,
        unreadCount: st.unreadCount,
        lastMessage: this.lastMessageOf(list[lastIndex], userId),
        groupAtInfoList: group ? this.atInfoOf(list.filter((m) => !m.hiddenFor.has(userId)), userId, st.unreadCount) : [],
        remark: '',
        isPinned: st.isPinned,
        messageRemindType: st.messageRemindType,
        markList: [],
        customData: '',
        conversationGroupList: [],
        draftText: st.draftText,
        groupProfile: group ? this.groupView(group, userId) : {},
        userProfile: group ? {} : { ...this.ensureUser(peer) },
      })
    }
    // Pinned conversations first, as the SDK orders them, then the newest.
    return out.sort(
      (x, y) =>
        Number(y.isPinned === true) - Number(x.isPinned === true) ||
        Number((y.lastMessage as Json).lastTime) - Number((x.lastMessage as Json).lastTime) ||
        Number((y.lastMessage as Json).lastSequence) - Number((x.lastMessage as Json).lastSequence),
    )
  }

  /** The mentions of `userId` among the unread messages of a group conversation. */
  atInfoOf(visible: Stored[], userId: string, unread: number): Json[] {
    const out: Json[] = []
    if (unread <= 0) return out
    const incoming = visible.filter((s) => s.msg.from !== userId && !s.msg.isRevoked).slice(-unread)
    for (const s of incoming) {
      const at = Array.isArray(s.msg.atUserList) ? (s.msg.atUserList as unknown[]).map(String) : []
      const me = at.includes(userId)
      const all = at.includes(TYPES.MSG_AT_ALL)
      if (!me && !all) continue
      out.push({
        from: s.msg.from,
        groupID: s.msg.to,
        topicID: '',
        messageSequence: s.msg.sequence,
        atTypeArray: [me && all ? TYPES.CONV_AT_ALL_AT_ME : me ? TYPES.CONV_AT_ME : TYPES.CONV_AT_ALL],
      })
    }
    return out
  }

  groupView(g: WorldGroup, viewer?: string): Json {
    const self = viewer ? g.members.get(viewer) : undefined
    return {
      groupID: g.groupID,
      name: g.name,
      avatar: g.avatar,
      type: g.type,
      introduction: g.introduction,
      notification: g.notification,
      ownerID: g.ownerID,
      createTime: g.createTime,
      memberCount: g.members.size,
      maxMemberCount: 2000,
      muteAllMembers: g.muteAllMembers,
      joinOption: g.joinOption,
      inviteOption: g.inviteOption,
      groupCustomField: Object.entries(g.customInfo).map(([key, value]) => ({ key, value })),
      selfInfo: self
        ? {
            role: self.role,
            nameCard: self.nameCard,
            joinTime: self.joinTime,
            muteTime: Math.max(0, Math.ceil((self.muteUntil - this.now()) / 1000)),
            messageRemindType: this.state(String(viewer), `GROUP${g.groupID}`).messageRemindType,
          }
        : {},
    }
  }

  memberView(g: WorldGroup, m: Member): Json {
    const u = this.ensureUser(m.userID)
    return { userID: m.userID, nick: u.nick, avatar: u.avatar, role: m.role, nameCard: m.nameCard, joinTime: m.joinTime, muteUntil: Math.floor(m.muteUntil / 1000) }
  }

  /** Who did what a tip tells, as the tip carries it. */
  operatorInfo(operatorID: unknown): Json {
    const user = this.users.get(String(operatorID ?? ''))
    return { userID: String(operatorID ?? ''), nick: user?.nick ?? '', avatar: user?.avatar ?? '' }
  }

  groupTip(groupID: string, payload: Json): Json {
    const g = this.group(groupID)
    const msg: Json = {
      ...MESSAGE_DEFAULTS,
      ID: `tip-${this.seq}`,
      type: TYPES.MSG_GRP_TIP,
      payload: { groupProfile: { groupID: g.groupID, name: g.name, type: g.type }, operatorInfo: this.operatorInfo(payload.operatorID), ...payload },
      conversationType: TYPES.CONV_GROUP,
      conversationID: `GROUP${groupID}`,
      to: groupID,
      from: String(payload.operatorID ?? '@TIM#SYSTEM'),
      time: Math.floor(this.now() / 1000),
      sequence: this.seq++,
      status: 'success',
    }
    const stored: Stored = { msg, key: `group:${groupID}`, readBy: new Set(), hiddenFor: new Set() }
    if (g.type !== TYPES.GRP_AVCHATROOM) {
      const list = this.messages.get(stored.key) ?? []
      list.push(stored)
      this.messages.set(stored.key, list)
    }
    for (const userId of g.members.keys()) {
      this.emitUser(userId, EVENT.MESSAGE_RECEIVED, [{ ...msg, flow: msg.from === userId ? 'out' : 'in' }])
    }
    return msg
  }

  groupsChanged(userIds: Iterable<string>): void {
    for (const userId of userIds) {
      const list = [...this.groups.values()]
        .filter((g) => g.members.has(userId) && g.type !== TYPES.GRP_AVCHATROOM)
        .map((g) => this.groupView(g, userId))
      this.emitUser(userId, EVENT.GROUP_LIST_UPDATED, list)
    }
  }

  statusChanged(userId: string): void {
    const online = this.sessionsOf(userId).length > 0
    const entry = { userID: userId, statusType: online ? TYPES.USER_STATUS_ONLINE : TYPES.USER_STATUS_OFFLINE, customStatus: '', onlineDevices: online ? ['Web'] : [] }
    for (const [subscriber, targets] of this.statusSubscribers) {
      if (targets.has(userId)) this.emitUser(subscriber, EVENT.USER_STATUS_UPDATED, [entry])
    }
  }

  stored(message: unknown): Stored {
    const id = String((message as Json | null)?.ID ?? '')
    const s = this.byId.get(id)
    if (!s) throw new WorldError(20022, 'message does not exist')
    return s
  }

  addMember(g: WorldGroup, userId: string, role: Member['role'] = 'Member'): void {
    this.ensureUser(userId)
    g.members.set(userId, { userID: userId, role, nameCard: '', muteUntil: 0, joinTime: Math.floor(this.now() / 1000) })
  }

  applicationView(a: Application): Json {
    const u = this.ensureUser(a.applicant)
    const g = this.groups.get(a.groupID)
    return {
      applicant: a.applicant,
      applicantNick: u.nick,
      applicantAvatar: u.avatar,
      groupID: a.groupID,
      groupName: g?.name ?? '',
      applicationType: a.applicationType ?? 0,
      userID: '',
      note: a.note,
      addTime: a.addTime,
    }
  }

  statusRefusals(ids: string[]): Json[] {
    return ids.map((userID) => ({ userID, code: 72001, message: STATUS_UNSUPPORTED_MESSAGE }))
  }

  /** Revokes a stored message and tells every party (all their devices but the one that asked). */
  markRevoked(s: Stored, by: string, source?: WorldSession): void {
    s.msg.isRevoked = true
    s.msg.revoker = by
    const who = this.ensureUser(by)
    s.msg.revokerInfo = { userID: by, nick: who.nick, avatar: who.avatar }
    for (const userId of this.recipientsOf(s.msg)) {
      const view = this.viewOf(s, userId)
      for (const session of this.sessionsOf(userId)) if (session !== source) this.emitTo(session, EVENT.MESSAGE_REVOKED, [view])
      this.conversationsChanged(userId)
    }
  }

  /** Changes a stored message and tells every party (all their devices but the one that asked). */
  applyModify(s: Stored, payload: unknown, cloudCustomData: unknown, source?: WorldSession): void {
    if (payload !== undefined && payload !== null) s.msg.payload = wirePayload(s.msg.type, payload)
    if (cloudCustomData !== undefined) s.msg.cloudCustomData = cloudCustomData
    s.msg.isModified = true
    for (const userId of this.recipientsOf(s.msg)) {
      const view = this.viewOf(s, userId)
      for (const session of this.sessionsOf(userId)) if (session !== source) this.emitTo(session, EVENT.MESSAGE_MODIFIED, [view])
      this.conversationsChanged(userId)
    }
  }

  emptyConversation(userId: string, conversationID: string): Json | null {
    const st = this.state(userId, conversationID)
    const common = {
      conversationID,
      unreadCount: 0,
      lastMessage: {},
      groupAtInfoList: [],
      remark: '',
      isPinned: st.isPinned,
      messageRemindType: st.messageRemindType,
      markList: [],
      customData: '',
      conversationGroupList: [],
      draftText: st.draftText,
    }
    if (conversationID.startsWith('GROUP')) {
      const g = this.groups.get(conversationID.slice(5))
      if (!g || !g.members.has(userId)) return null
      return { ...common, type: TYPES.CONV_GROUP, groupProfile: this.groupView(g, userId), userProfile: {} }
    }
    if (conversationID.startsWith('C2C')) {
      const peer = this.users.get(conversationID.slice(3))
      if (!peer) return null
      return { ...common, type: TYPES.CONV_C2C, userProfile: { ...peer }, groupProfile: {} }
    }
    return null
  }

}
