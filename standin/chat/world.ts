// The chat world: one in-memory model of the chat service (users, sessions, conversations,
// messages, groups, receipts, profiles and online status) behind the chat SDK double. Unit tests use
// it in memory; the stand-in serves it over WebSocket so that several pages chat with each other.
//
// Calls answer like the SDK does: `{code: 0, data}` on success, a rejected `WorldError` with the
// service's numeric code otherwise.

import { EVENT, TYPES } from './constants'

export type Json = Record<string, unknown>

export class WorldError extends Error {
  readonly code: number
  constructor(code: number, message: string) {
    super(message)
    this.name = 'WorldError'
    this.code = code
  }
}

export interface WorldUser {
  userID: string
  nick: string
  avatar: string
  selfSignature: string
  gender: string
  location: string
}

interface Member {
  userID: string
  role: 'Owner' | 'Admin' | 'Member'
  nameCard: string
  muteUntil: number
  joinTime: number
}

interface Application {
  applicant: string
  groupID: string
  note: string
  addTime: number
  /** 2 when a member invited the applicant; absent for a plain request. */
  applicationType?: number
}

export interface WorldGroup {
  groupID: string
  name: string
  avatar: string
  type: string
  introduction: string
  notification: string
  ownerID: string
  createTime: number
  muteAllMembers: boolean
  joinOption: string
  inviteOption: string
  members: Map<string, Member>
  applications: Application[]
  attributes: Record<string, string>
  customInfo: Record<string, string>
}

/** A stored message: the sender's view, with per-reader state kept beside it. */
interface Stored {
  msg: Json
  key: string
  readBy: Set<string>
  hiddenFor: Set<string>
}

interface ConvState {
  unreadCount: number
  isPinned: boolean
  draftText: string
  messageRemindType: string
  hidden: boolean
}

/** One connected SDK instance. */
export interface WorldSession {
  readonly id: number
  userId: string | null
  userSig: string
  emit(event: string, data: unknown): void
}

type Handler = (session: WorldSession, args: unknown[]) => unknown

const REVOKE_LIMIT_MS = 120_000
const PAGE_SIZE = 15

export interface ChatWorldOptions {
  /** Clock in milliseconds (tests pass a fake one). */
  now?: () => number
  /** Called for every event before it reaches a session (debugging and tests). */
  onEvent?: (sessionId: number, event: string, data: unknown) => void
}

export class ChatWorld {
  readonly users = new Map<string, WorldUser>()
  readonly groups = new Map<string, WorldGroup>()
  private readonly sessions = new Set<WorldSession>()
  private readonly messages = new Map<string, Stored[]>()
  private readonly byId = new Map<string, Stored>()
  private readonly convState = new Map<string, Map<string, ConvState>>()
  private readonly expiredSigs = new Map<string, Set<string>>()
  private readonly statusSubscribers = new Map<string, Set<string>>()
  private readonly failures = new Map<string, { code: number; message: string }[]>()
  private readonly dropped = new Set<string>()
  private readonly callLog: { userId: string | null; method: string; args: unknown[] }[] = []
  private nextSessionId = 1
  private seq = 1
  private readonly now: () => number
  private readonly onEvent?: ChatWorldOptions['onEvent']

  constructor(options: ChatWorldOptions = {}) {
    this.now = options.now ?? (() => Date.now())
    this.onEvent = options.onEvent
  }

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
  droppedMethods(): string[] {
    return [...this.dropped]
  }

  /** Every call made so far (tests read it to count calls). */
  calls(method?: string): { userId: string | null; method: string; args: unknown[] }[] {
    return method ? this.callLog.filter((c) => c.method === method) : [...this.callLog]
  }

  async call(session: WorldSession, method: string, args: unknown[]): Promise<{ code: 0; data: unknown }> {
    this.callLog.push({ userId: session.userId, method, args })
    if (this.dropped.has(method)) throw new WorldError(7013, `${method} is not supported`)
    const queue = this.failures.get(method)
    const failure = queue?.shift()
    if (failure) throw new WorldError(failure.code, failure.message)
    const handler = this.handlers[method]
    if (!handler) throw new WorldError(7013, `${method} is not supported`)
    if (method !== 'login' && !session.userId) throw new WorldError(6014, 'not logged in')
    const data = await handler(session, args)
    return { code: 0, data: data ?? {} }
  }

  // ---- Control API for tests ----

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

  /** Sends an event to every open session of a user (follow-list and blacklist changes of the platform). */
  notifyUser(userId: string, event: string, data: unknown): void {
    this.emitUser(userId, event, data)
  }

  /** The next call of `method` fails with `code`. */
  failNext(method: string, code: number, message = `${method} failed`): void {
    const queue = this.failures.get(method) ?? []
    queue.push({ code, message })
    this.failures.set(method, queue)
  }

  /** The SDK double stops offering `method` (instances created afterwards lack it). */
  dropMethod(method: string): void {
    this.dropped.add(method)
  }

  restoreMethod(method: string): void {
    this.dropped.delete(method)
  }

  /** The signature in use by `userId` expires: its sessions are told, and it no longer logs in. */
  expireSignature(userId: string): void {
    const expired = this.expiredSigs.get(userId) ?? new Set<string>()
    for (const s of this.sessionsOf(userId)) {
      expired.add(s.userSig)
      s.userId = null
      this.emitTo(s, EVENT.KICKED_OUT, { type: TYPES.KICKED_OUT_USERSIG_EXPIRED })
    }
    this.expiredSigs.set(userId, expired)
    this.statusChanged(userId)
  }

  /** Ends the sessions of `userId` as a sign-in elsewhere would. */
  kick(userId: string, type: string = TYPES.KICKED_OUT_MULT_ACCOUNT): void {
    for (const s of this.sessionsOf(userId)) {
      s.userId = null
      this.emitTo(s, EVENT.KICKED_OUT, { type })
    }
    this.statusChanged(userId)
  }

  /** Sends the SDK's ERROR event to the sessions of `userId`. */
  raiseError(userId: string, code: number, message = 'error'): void {
    for (const s of this.sessionsOf(userId)) this.emitTo(s, EVENT.ERROR, { code, message })
  }

  /** Delivers a message as if `from` had sent it (the sender needs no session). */
  injectMessage(input: {
    from: string
    to?: string
    groupID?: string
    type?: string
    payload?: Json
    cloudCustomData?: string
    extra?: Json
  }): Json {
    this.ensureUser(input.from)
    const conversationType = input.groupID ? TYPES.CONV_GROUP : TYPES.CONV_C2C
    const to = input.groupID ?? input.to ?? ''
    const msg: Json = {
      ID: `inj-${this.seq}-${Math.floor(Math.random() * 1e9)}`,
      type: input.type ?? TYPES.MSG_TEXT,
      payload: input.payload ?? { text: '' },
      conversationType,
      conversationID: `${conversationType}${to}`,
      to,
      from: input.from,
      flow: 'out',
      cloudCustomData: input.cloudCustomData ?? '',
      random: Math.floor(Math.random() * 1e9),
      ...input.extra,
    }
    return this.store(msg, input.from)
  }

  /** A group system notice (join request, dismissal, ...) in the receiver's system conversation. */
  injectSystemNotice(userId: string, payload: Json): Json {
    const msg: Json = {
      ID: `sys-${this.seq}-${Math.floor(Math.random() * 1e9)}`,
      type: TYPES.MSG_GRP_SYS_NOTICE,
      payload,
      conversationType: TYPES.CONV_SYSTEM,
      conversationID: TYPES.CONV_SYSTEM,
      to: userId,
      from: TYPES.CONV_SYSTEM,
      flow: 'in',
      time: Math.floor(this.now() / 1000),
      sequence: this.seq++,
      status: 'success',
    }
    for (const s of this.sessionsOf(userId)) this.emitTo(s, EVENT.MESSAGE_RECEIVED, [msg])
    return msg
  }

  /** A group tip from the service to every member (and to holders of a realtime channel). */
  injectGroupTip(groupID: string, payload: Json): Json {
    return this.groupTip(groupID, payload)
  }

  // ---- Internals ----

  private ensureUser(userId: string): WorldUser {
    return this.users.get(userId) ?? this.registerUser({ userID: userId, nick: userId })
  }

  private sessionsOf(userId: string): WorldSession[] {
    return [...this.sessions].filter((s) => s.userId === userId)
  }

  private emitTo(session: WorldSession, event: string, data: unknown): void {
    this.onEvent?.(session.id, event, data)
    try {
      session.emit(event, data)
    } catch {
      // A broken receiver must not stop delivery to the others.
    }
  }

  private emitUser(userId: string, event: string, data: unknown): void {
    for (const s of this.sessionsOf(userId)) this.emitTo(s, event, data)
  }

  private state(userId: string, conversationID: string): ConvState {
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

  private c2cKey(a: string, b: string): string {
    return a < b ? `c2c:${a}|${b}` : `c2c:${b}|${a}`
  }

  private keyOf(msg: Json): string {
    return msg.conversationType === TYPES.CONV_GROUP ? `group:${String(msg.to)}` : this.c2cKey(String(msg.from), String(msg.to))
  }

  private group(groupID: unknown): WorldGroup {
    const g = this.groups.get(String(groupID ?? ''))
    if (!g) throw new WorldError(10010, 'group does not exist or has been dismissed')
    return g
  }

  private member(g: WorldGroup, userId: string): Member {
    const m = g.members.get(userId)
    if (!m) throw new WorldError(10007, 'not a member of the group')
    return m
  }

  private requireAdmin(g: WorldGroup, userId: string): Member {
    const m = this.member(g, userId)
    if (m.role === 'Member') throw new WorldError(10007, 'no permission')
    return m
  }

  /** The message as `viewer` sees it. */
  private viewOf(stored: Stored, viewer: string): Json {
    const msg = stored.msg
    const own = msg.from === viewer
    const isGroup = msg.conversationType === TYPES.CONV_GROUP
    const peer = own ? String(msg.to) : String(msg.from)
    const view: Json = {
      ...msg,
      conversationID: isGroup ? `GROUP${String(msg.to)}` : `C2C${peer}`,
      flow: own ? 'out' : 'in',
      isPeerRead: own && !isGroup ? stored.readBy.has(peer) : false,
    }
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

  private recipientsOf(msg: Json): string[] {
    if (msg.conversationType === TYPES.CONV_GROUP) {
      const g = this.groups.get(String(msg.to))
      return g ? [...g.members.keys()] : []
    }
    return [...new Set([String(msg.from), String(msg.to)])]
  }

  private store(input: Json, sender: string, sourceSession?: WorldSession): Json {
    const isGroup = input.conversationType === TYPES.CONV_GROUP
    if (isGroup) {
      const g = this.group(input.to)
      if (g.type !== TYPES.GRP_AVCHATROOM) {
        const m = this.member(g, sender)
        if (m.muteUntil > this.now() || (g.muteAllMembers && m.role === 'Member')) {
          throw new WorldError(10017, 'forbidden to speak')
        }
      }
    } else if (!this.users.has(String(input.to))) {
      throw new WorldError(20003, 'invalid receiver account')
    }
    const msg: Json = {
      ...input,
      from: sender,
      time: Math.floor(this.now() / 1000),
      sequence: this.seq++,
      status: 'success',
      isRevoked: false,
      isModified: false,
    }
    if (!msg.ID) msg.ID = `w-${String(msg.sequence)}-${Math.floor(Math.random() * 1e9)}`
    const stored: Stored = { msg, key: this.keyOf(msg), readBy: new Set(), hiddenFor: new Set() }
    const list = this.messages.get(stored.key) ?? []
    list.push(stored)
    this.messages.set(stored.key, list)
    this.byId.set(String(msg.ID), stored)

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
      if (!isChannel) this.conversationsChanged(userId, [String(view.conversationID)])
    }
    return this.viewOf(stored, sender)
  }

  private conversationsChanged(userId: string, ids?: string[]): void {
    if (!this.sessionsOf(userId).length) return
    const list = this.conversationsOf(userId).filter((c) => !ids || ids.includes(String(c.conversationID)))
    this.emitUser(userId, EVENT.CONVERSATION_LIST_UPDATED, list)
    this.emitUser(userId, EVENT.TOTAL_UNREAD_MESSAGE_COUNT_UPDATED, this.totalUnread(userId))
  }

  private totalUnread(userId: string): number {
    let total = 0
    for (const c of this.conversationsOf(userId)) total += Number(c.unreadCount) || 0
    return total
  }

  private lastMessageOf(view: Json): Json {
    return {
      lastTime: view.time,
      lastSequence: view.sequence,
      fromAccount: view.from,
      type: view.type,
      payload: view.payload,
      cloudCustomData: view.cloudCustomData ?? '',
      isRevoked: view.isRevoked === true,
      isPeerRead: view.isPeerRead === true,
      nick: view.nick ?? '',
      nameCard: view.nameCard ?? '',
      messageForShow: view.type === TYPES.MSG_TEXT ? String((view.payload as Json)?.text ?? '') : '',
      revoker: view.revoker ?? '',
    }
  }

  conversationsOf(userId: string): Json[] {
    const out: Json[] = []
    for (const [key, list] of this.messages) {
      const visible = list.filter((m) => !m.hiddenFor.has(userId))
      const last = visible[visible.length - 1]
      if (!last) continue
      let conversationID: string
      let extra: Json
      if (key.startsWith('group:')) {
        const g = this.groups.get(key.slice(6))
        if (!g || !g.members.has(userId) || g.type === TYPES.GRP_AVCHATROOM) continue
        conversationID = `GROUP${g.groupID}`
        extra = { type: TYPES.CONV_GROUP, groupProfile: this.groupView(g, userId), userProfile: {} }
      } else {
        const [a, b] = key.slice(4).split('|')
        if (a !== userId && b !== userId) continue
        const peer = a === userId ? b : a
        conversationID = `C2C${peer}`
        extra = { type: TYPES.CONV_C2C, userProfile: { ...this.ensureUser(peer) }, groupProfile: {} }
      }
      const st = this.state(userId, conversationID)
      if (st.hidden) continue
      out.push({
        conversationID,
        unreadCount: st.unreadCount,
        lastMessage: this.lastMessageOf(this.viewOf(last, userId)),
        groupAtInfoList: [],
        remark: '',
        isPinned: st.isPinned,
        messageRemindType: st.messageRemindType,
        markList: [],
        customData: '',
        conversationGroupList: [],
        draftText: st.draftText,
        ...extra,
      })
    }
    return out.sort((x, y) => Number((y.lastMessage as Json).lastTime) - Number((x.lastMessage as Json).lastTime))
  }

  private groupView(g: WorldGroup, viewer?: string): Json {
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
        ? { role: self.role, nameCard: self.nameCard, muteTime: Math.max(0, Math.ceil((self.muteUntil - this.now()) / 1000)), messageRemindType: TYPES.MSG_REMIND_ACPT_AND_NOTE }
        : {},
    }
  }

  private memberView(g: WorldGroup, m: Member): Json {
    const u = this.ensureUser(m.userID)
    return { userID: m.userID, nick: u.nick, avatar: u.avatar, role: m.role, nameCard: m.nameCard, joinTime: m.joinTime, muteUntil: Math.floor(m.muteUntil / 1000) }
  }

  private groupTip(groupID: string, payload: Json): Json {
    const g = this.group(groupID)
    const msg: Json = {
      ID: `tip-${this.seq}`,
      type: TYPES.MSG_GRP_TIP,
      payload: { groupProfile: { groupID: g.groupID, name: g.name, type: g.type }, ...payload },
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

  private groupsChanged(userIds: Iterable<string>): void {
    for (const userId of userIds) {
      const list = [...this.groups.values()]
        .filter((g) => g.members.has(userId) && g.type !== TYPES.GRP_AVCHATROOM)
        .map((g) => this.groupView(g, userId))
      this.emitUser(userId, EVENT.GROUP_LIST_UPDATED, list)
    }
  }

  private statusChanged(userId: string): void {
    const online = this.sessionsOf(userId).length > 0
    const entry = { userID: userId, statusType: online ? TYPES.USER_STATUS_ONLINE : TYPES.USER_STATUS_OFFLINE, customStatus: '', onlineDevices: online ? ['Web'] : [] }
    for (const [subscriber, targets] of this.statusSubscribers) {
      if (targets.has(userId)) this.emitUser(subscriber, EVENT.USER_STATUS_UPDATED, [entry])
    }
  }

  private stored(message: unknown): Stored {
    const id = String((message as Json | null)?.ID ?? '')
    const s = this.byId.get(id)
    if (!s) throw new WorldError(20022, 'message does not exist')
    return s
  }

  private addMember(g: WorldGroup, userId: string, role: Member['role'] = 'Member'): void {
    this.ensureUser(userId)
    g.members.set(userId, { userID: userId, role, nameCard: '', muteUntil: 0, joinTime: Math.floor(this.now() / 1000) })
  }

  private applicationView(a: Application): Json {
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

  private readonly handlers: Record<string, Handler> = {
    login: (session, [opts]) => {
      const o = (opts ?? {}) as Json
      const userID = String(o.userID ?? '').trim()
      const userSig = String(o.userSig ?? '').trim()
      if (!userID) throw new WorldError(60004, 'invalid userID')
      if (!userSig || this.expiredSigs.get(userID)?.has(userSig)) throw new WorldError(70001, 'userSig is expired')
      this.ensureUser(userID)
      // A second instance of the same account ends the first one.
      for (const other of this.sessionsOf(userID)) {
        if (other === session) continue
        other.userId = null
        this.emitTo(other, EVENT.KICKED_OUT, { type: TYPES.KICKED_OUT_MULT_ACCOUNT })
      }
      session.userId = userID
      session.userSig = userSig
      setTimeout(() => {
        if (session.userId !== userID) return
        this.emitTo(session, EVENT.SDK_READY, {})
        this.conversationsChanged(userID)
        this.statusChanged(userID)
      }, 0)
      return { repeatLogin: false }
    },
    logout: (session) => {
      const userId = session.userId
      session.userId = null
      this.emitTo(session, EVENT.SDK_NOT_READY, {})
      if (userId) this.statusChanged(userId)
      return {}
    },

    // Messages
    sendMessage: (session, [message, options]) => {
      const m = (message ?? {}) as Json
      const onlineOnly = ((options ?? {}) as Json).onlineUserOnly === true
      if (onlineOnly) {
        // Online-only messages (typing status) are delivered but never stored.
        const view = { ...m, from: session.userId, time: Math.floor(this.now() / 1000), status: 'success', flow: 'in', conversationID: m.conversationType === TYPES.CONV_GROUP ? m.conversationID : `C2C${String(session.userId)}` }
        const targets = m.conversationType === TYPES.CONV_GROUP ? this.recipientsOf(m) : [String(m.to)]
        for (const userId of targets) if (userId !== session.userId) this.emitUser(userId, EVENT.MESSAGE_RECEIVED, [view])
        return { message: { ...m, status: 'success' } }
      }
      return { message: this.store(m, String(session.userId), session) }
    },
    resendMessage: (session, [message]) => ({ message: this.store((message ?? {}) as Json, String(session.userId), session) }),
    revokeMessage: (session, [message]) => {
      const s = this.stored(message)
      const me = String(session.userId)
      if (s.msg.isRevoked) throw new WorldError(20023, 'message already revoked')
      if (s.msg.from !== me) {
        const g = s.msg.conversationType === TYPES.CONV_GROUP ? this.groups.get(String(s.msg.to)) : undefined
        if (!g || (g.members.get(me)?.role ?? 'Member') === 'Member') throw new WorldError(10007, 'no permission')
      } else if (this.now() - Number(s.msg.time) * 1000 > REVOKE_LIMIT_MS) {
        throw new WorldError(20016, 'revoke time limit exceeded')
      }
      s.msg.isRevoked = true
      s.msg.revoker = me
      for (const userId of this.recipientsOf(s.msg)) {
        const view = this.viewOf(s, userId)
        this.emitUser(userId, EVENT.MESSAGE_REVOKED, [view])
        this.conversationsChanged(userId, [String(view.conversationID)])
      }
      return { message: this.viewOf(s, me) }
    },
    modifyMessage: (session, [message]) => {
      const m = (message ?? {}) as Json
      const s = this.stored(m)
      if (s.msg.isRevoked) throw new WorldError(20023, 'message already revoked')
      if (m.payload !== undefined) s.msg.payload = m.payload
      if (m.cloudCustomData !== undefined) s.msg.cloudCustomData = m.cloudCustomData
      s.msg.isModified = true
      for (const userId of this.recipientsOf(s.msg)) {
        if (userId === session.userId) continue
        this.emitUser(userId, EVENT.MESSAGE_MODIFIED, [this.viewOf(s, userId)])
      }
      return { message: this.viewOf(s, String(session.userId)) }
    },
    deleteMessage: (session, [list]) => {
      const me = String(session.userId)
      const items = Array.isArray(list) ? list : []
      for (const m of items) this.stored(m).hiddenFor.add(me)
      return { messageList: items }
    },
    getMessageList: (session, [opts]) => {
      const o = (opts ?? {}) as Json
      const me = String(session.userId)
      const id = String(o.conversationID ?? '')
      const key = id.startsWith('GROUP') ? `group:${id.slice(5)}` : id.startsWith('C2C') ? this.c2cKey(me, id.slice(3)) : ''
      if (id.startsWith('GROUP') && !this.groups.get(id.slice(5))?.members.has(me)) throw new WorldError(10007, 'not a member')
      const all = (this.messages.get(key) ?? []).filter((s) => !s.hiddenFor.has(me))
      let end = all.length
      if (o.nextReqMessageID) {
        const at = all.findIndex((s) => s.msg.ID === o.nextReqMessageID)
        end = at >= 0 ? at : 0
      }
      const count = Math.min(Math.max(Number(o.count) || PAGE_SIZE, 1), PAGE_SIZE)
      const start = Math.max(0, end - count)
      const page = all.slice(start, end).map((s) => this.viewOf(s, me))
      return { messageList: page, nextReqMessageID: start > 0 ? String(all[start].msg.ID) : '', isCompleted: start === 0 }
    },
    downloadMergerMessage: (_session, [message]) => {
      const payload = ((message ?? {}) as Json).payload as Json | undefined
      return Array.isArray(payload?.messageList) ? payload.messageList : []
    },
    translateText: (_session, [opts]) => {
      const list = Array.isArray((opts as Json)?.sourceTextList) ? ((opts as Json).sourceTextList as unknown[]) : []
      return { translatedTextList: Object.fromEntries(list.map((t) => [String(t), String(t)])) }
    },
    convertVoiceToText: () => ({ result: '' }),
    setMessageRead: (session, [opts]) => {
      const me = String(session.userId)
      const id = String(((opts ?? {}) as Json).conversationID ?? '')
      this.state(me, id).unreadCount = 0
      if (id.startsWith('C2C')) {
        const peer = id.slice(3)
        const newlyRead: Json[] = []
        for (const s of this.messages.get(this.c2cKey(me, peer)) ?? []) {
          if (s.msg.from === peer && !s.readBy.has(me)) {
            s.readBy.add(me)
            newlyRead.push(this.viewOf(s, peer))
          }
        }
        if (newlyRead.length) {
          this.emitUser(peer, EVENT.MESSAGE_READ_BY_PEER, newlyRead)
          this.conversationsChanged(peer, [`C2C${me}`])
        }
      }
      this.conversationsChanged(me, [id])
      return {}
    },
    sendMessageReadReceipt: (session, [list]) => {
      const me = String(session.userId)
      for (const m of Array.isArray(list) ? list : []) {
        const s = this.stored(m)
        if (s.msg.from === me || s.readBy.has(me)) continue
        s.readBy.add(me)
        const sender = String(s.msg.from)
        if (s.msg.conversationType === TYPES.CONV_GROUP) {
          const info = this.viewOf(s, sender).readReceiptInfo as Json | undefined
          this.emitUser(sender, EVENT.MESSAGE_READ_RECEIPT_RECEIVED, [
            { groupID: s.msg.to, messageID: s.msg.ID, readCount: info?.readCount ?? 0, unreadCount: info?.unreadCount ?? 0 },
          ])
        } else {
          this.emitUser(sender, EVENT.MESSAGE_READ_BY_PEER, [this.viewOf(s, sender)])
        }
      }
      return {}
    },
    getMessageReadReceiptList: (session, [list]) => ({
      messageList: (Array.isArray(list) ? list : []).map((m) => {
        const s = this.byId.get(String((m as Json)?.ID ?? ''))
        return s ? this.viewOf(s, String(session.userId)) : m
      }),
    }),
    getGroupMessageReadMemberList: (_session, [opts]) => {
      const o = (opts ?? {}) as Json
      const s = this.stored(o.message)
      const g = this.group(s.msg.to)
      const others = [...g.members.keys()].filter((u) => u !== s.msg.from)
      const read = others.filter((u) => s.readBy.has(u))
      const unread = others.filter((u) => !s.readBy.has(u))
      return { messageID: s.msg.ID, readUserIDList: Number(o.filter) === 0 ? read : [], unreadUserIDList: Number(o.filter) === 1 ? unread : [], cursor: '', isCompleted: true }
    },

    // Conversations
    getConversationList: (session) => ({ conversationList: this.conversationsOf(String(session.userId)), isSyncCompleted: true }),
    getConversationProfile: (session, [id]) => {
      const c = this.conversationsOf(String(session.userId)).find((x) => x.conversationID === id)
      if (!c) throw new WorldError(6017, 'conversation does not exist')
      return { conversation: c }
    },
    setConversationDraft: (session, [opts]) => {
      const o = (opts ?? {}) as Json
      this.state(String(session.userId), String(o.conversationID)).draftText = String(o.draftText ?? '')
      return {}
    },
    pinConversation: (session, [opts]) => {
      const o = (opts ?? {}) as Json
      this.state(String(session.userId), String(o.conversationID)).isPinned = o.isPinned === true
      this.conversationsChanged(String(session.userId), [String(o.conversationID)])
      return {}
    },
    setMessageRemindType: (session, [opts]) => {
      const o = (opts ?? {}) as Json
      const me = String(session.userId)
      const ids = o.groupID ? [`GROUP${String(o.groupID)}`] : (Array.isArray(o.userIDList) ? o.userIDList : []).map((u) => `C2C${String(u)}`)
      for (const id of ids) this.state(me, id).messageRemindType = String(o.messageRemindType ?? '')
      this.conversationsChanged(me, ids)
      return {}
    },
    deleteConversation: (session, [opts]) => {
      const me = String(session.userId)
      const ids = typeof opts === 'string' ? [opts] : (((opts ?? {}) as Json).conversationIDList as string[] | undefined) ?? []
      for (const id of ids) {
        const st = this.state(me, id)
        st.hidden = true
        st.unreadCount = 0
      }
      this.emitUser(me, EVENT.CONVERSATION_LIST_UPDATED, this.conversationsOf(me))
      this.emitUser(me, EVENT.TOTAL_UNREAD_MESSAGE_COUNT_UPDATED, this.totalUnread(me))
      return { conversationIDList: ids }
    },
    clearHistoryMessage: (session, [id]) => {
      const me = String(session.userId)
      const cid = String(id ?? '')
      const key = cid.startsWith('GROUP') ? `group:${cid.slice(5)}` : this.c2cKey(me, cid.slice(3))
      for (const s of this.messages.get(key) ?? []) s.hiddenFor.add(me)
      this.state(me, cid).unreadCount = 0
      return {}
    },

    // Profiles and status
    getMyProfile: (session) => ({ ...this.ensureUser(String(session.userId)) }),
    getUserProfile: (_session, [opts]) => {
      const ids = (((opts ?? {}) as Json).userIDList as unknown[] | undefined) ?? []
      return ids.map(String).filter((id) => this.users.has(id)).map((id) => ({ ...this.users.get(id) }))
    },
    getFriendProfile: (_session, [opts]) => {
      const ids = ((((opts ?? {}) as Json).userIDList as unknown[] | undefined) ?? []).map(String)
      return { friendList: [], failureUserIDList: ids.map((userID) => ({ userID, code: 30001, message: 'not a friend' })) }
    },
    updateMyProfile: (session, [opts]) => {
      const me = String(session.userId)
      const o = (opts ?? {}) as Json
      const user = this.ensureUser(me)
      for (const key of ['nick', 'avatar', 'selfSignature', 'gender', 'location'] as const) {
        if (typeof o[key] === 'string') user[key] = o[key] as string
      }
      this.emitUser(me, EVENT.PROFILE_UPDATED, [{ ...user }])
      return { ...user }
    },
    getUserStatus: (_session, [opts]) => {
      const ids = ((((opts ?? {}) as Json).userIDList as unknown[] | undefined) ?? []).map(String)
      return {
        successUserList: ids.map((userID) => {
          const online = this.sessionsOf(userID).length > 0
          return { userID, statusType: online ? TYPES.USER_STATUS_ONLINE : TYPES.USER_STATUS_OFFLINE, customStatus: '', onlineDevices: online ? ['Web'] : [] }
        }),
        failureUserList: [],
      }
    },
    subscribeUserStatus: (session, [opts]) => {
      const ids = ((((opts ?? {}) as Json).userIDList as unknown[] | undefined) ?? []).map(String)
      const set = this.statusSubscribers.get(String(session.userId)) ?? new Set<string>()
      for (const id of ids) set.add(id)
      this.statusSubscribers.set(String(session.userId), set)
      return { failureUserList: [] }
    },
    unsubscribeUserStatus: (session, [opts]) => {
      const ids = (((opts ?? {}) as Json).userIDList as unknown[] | undefined)?.map(String)
      const set = this.statusSubscribers.get(String(session.userId))
      if (set) for (const id of ids ?? [...set]) set.delete(id)
      return { failureUserList: [] }
    },

    // Groups
    createGroup: (session, [opts]) => {
      const o = (opts ?? {}) as Json
      const me = String(session.userId)
      const groupID = String(o.groupID ?? '') || `@TGS#${this.seq++}`
      if (this.groups.has(groupID)) throw new WorldError(10025, 'group id already used')
      const g: WorldGroup = {
        groupID,
        name: String(o.name ?? groupID),
        avatar: String(o.avatar ?? ''),
        type: String(o.type ?? TYPES.GRP_WORK),
        introduction: String(o.introduction ?? ''),
        notification: String(o.notification ?? ''),
        ownerID: me,
        createTime: Math.floor(this.now() / 1000),
        muteAllMembers: false,
        joinOption: String(o.joinOption ?? TYPES.JOIN_OPTIONS_NEED_PERMISSION),
        inviteOption: String(o.inviteOption ?? TYPES.INVITE_OPTIONS_FREE_ACCESS),
        members: new Map(),
        applications: [],
        attributes: {},
        customInfo: {},
      }
      this.groups.set(groupID, g)
      this.addMember(g, me, 'Owner')
      for (const m of Array.isArray(o.memberList) ? o.memberList : []) {
        const id = String((m as Json)?.userID ?? '')
        if (id && id !== me) this.addMember(g, id)
      }
      this.groupsChanged(g.members.keys())
      return { group: this.groupView(g, me) }
    },
    getGroupList: (session) => ({
      groupList: [...this.groups.values()]
        .filter((g) => g.members.has(String(session.userId)) && g.type !== TYPES.GRP_AVCHATROOM)
        .map((g) => this.groupView(g, String(session.userId))),
    }),
    getGroupProfile: (session, [opts]) => {
      const g = this.group(((opts ?? {}) as Json).groupID)
      return { group: this.groupView(g, String(session.userId)) }
    },
    searchGroupByID: (_session, [id]) => ({ group: this.groupView(this.group(id)) }),
    getGroupAttributes: (_session, [opts]) => {
      const o = (opts ?? {}) as Json
      const g = this.group(o.groupID)
      const keys = Array.isArray(o.keyList) && o.keyList.length ? (o.keyList as string[]) : Object.keys(g.attributes)
      return { groupAttributes: Object.fromEntries(keys.filter((k) => k in g.attributes).map((k) => [k, g.attributes[k]])) }
    },
    getGroupOnlineMemberCount: (_session, [id]) => {
      const g = this.group(id)
      return { memberCount: [...g.members.keys()].filter((u) => this.sessionsOf(u).length > 0).length }
    },
    getGroupMemberList: (session, [opts]) => {
      const o = (opts ?? {}) as Json
      const g = this.group(o.groupID)
      this.member(g, String(session.userId))
      const all = [...g.members.values()]
      const offset = Math.max(0, Number(o.offset) || 0)
      const count = Math.min(Math.max(Number(o.count) || 15, 1), 100)
      const page = all.slice(offset, offset + count).map((m) => this.memberView(g, m))
      return { memberList: page, offset: offset + count < all.length ? offset + count : 0 }
    },
    getGroupMemberProfile: (_session, [opts]) => {
      const o = (opts ?? {}) as Json
      const g = this.group(o.groupID)
      const ids = ((o.userIDList as unknown[] | undefined) ?? []).map(String)
      return { memberList: ids.map((id) => g.members.get(id)).filter((m): m is Member => !!m).map((m) => this.memberView(g, m)) }
    },
    updateGroupProfile: (session, [opts]) => {
      const o = (opts ?? {}) as Json
      const g = this.group(o.groupID)
      const me = String(session.userId)
      this.requireAdmin(g, me)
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
      if (changes.length) this.groupTip(g.groupID, { operationType: TYPES.GRP_TIP_GRP_PROFILE_UPDATED, operatorID: me, groupChangeInfoList: changes })
      this.groupsChanged(g.members.keys())
      return { group: this.groupView(g, me) }
    },
    joinGroup: (session, [opts]) => {
      const o = (opts ?? {}) as Json
      const me = String(session.userId)
      const g = this.group(o.groupID)
      if (g.members.has(me)) return { status: TYPES.JOIN_STATUS_ALREADY_IN_GROUP, group: this.groupView(g, me) }
      if (g.type === TYPES.GRP_AVCHATROOM || g.joinOption === TYPES.JOIN_OPTIONS_FREE_ACCESS) {
        this.addMember(g, me)
        if (g.type !== TYPES.GRP_AVCHATROOM) {
          this.groupTip(g.groupID, { operationType: TYPES.GRP_TIP_MBR_JOIN, operatorID: me, userIDList: [me], memberList: [{ userID: me, nick: this.ensureUser(me).nick }] })
          this.groupsChanged([me])
        }
        return { status: TYPES.JOIN_STATUS_SUCCESS, group: this.groupView(g, me) }
      }
      if (g.joinOption === TYPES.JOIN_OPTIONS_DISABLE_APPLY) throw new WorldError(10007, 'group does not allow applications')
      const application: Application = { applicant: me, groupID: g.groupID, note: String(o.applyMessage ?? ''), addTime: Math.floor(this.now() / 1000) }
      g.applications = g.applications.filter((a) => a.applicant !== me).concat(application)
      for (const m of g.members.values()) {
        if (m.role === 'Member') continue
        this.injectSystemNotice(m.userID, {
          operationType: 1,
          operatorID: me,
          groupProfile: { groupID: g.groupID, name: g.name, type: g.type },
          handleMessage: application.note,
        })
      }
      return { status: TYPES.JOIN_STATUS_WAIT_APPROVAL }
    },
    quitGroup: (session, [id]) => {
      const g = this.group(id)
      const me = String(session.userId)
      const m = this.member(g, me)
      if (m.role === 'Owner' && g.type !== TYPES.GRP_AVCHATROOM) throw new WorldError(10009, 'the owner cannot quit')
      if (g.type !== TYPES.GRP_AVCHATROOM) this.groupTip(g.groupID, { operationType: TYPES.GRP_TIP_MBR_QUIT, operatorID: me })
      g.members.delete(me)
      this.groupsChanged([me])
      return { groupID: g.groupID }
    },
    dismissGroup: (session, [id]) => {
      const g = this.group(id)
      const me = String(session.userId)
      if (this.member(g, me).role !== 'Owner') throw new WorldError(10007, 'only the owner may dismiss')
      const members = [...g.members.keys()]
      this.groups.delete(g.groupID)
      for (const userId of members) {
        this.injectSystemNotice(userId, { operationType: 5, operatorID: me, groupProfile: { groupID: g.groupID, name: g.name, type: g.type } })
      }
      this.groupsChanged(members)
      return { groupID: g.groupID }
    },
    changeGroupOwner: (session, [opts]) => {
      const o = (opts ?? {}) as Json
      const g = this.group(o.groupID)
      const me = String(session.userId)
      const owner = this.member(g, me)
      if (owner.role !== 'Owner') throw new WorldError(10007, 'only the owner may transfer')
      const next = this.member(g, String(o.newOwnerID))
      owner.role = 'Member'
      next.role = 'Owner'
      g.ownerID = next.userID
      this.groupTip(g.groupID, { operationType: TYPES.GRP_TIP_GRP_PROFILE_UPDATED, operatorID: me, groupChangeInfoList: [{ type: 5, value: next.userID }] })
      return { group: this.groupView(g, me) }
    },
    addGroupMember: (session, [opts]) => {
      const o = (opts ?? {}) as Json
      const g = this.group(o.groupID)
      const me = String(session.userId)
      this.member(g, me)
      const ids = ((o.userIDList as unknown[] | undefined) ?? []).map(String)
      const existed = ids.filter((id) => g.members.has(id))
      const added = ids.filter((id) => !g.members.has(id))
      if (!added.length && existed.length) throw new WorldError(10013, 'already be a member')
      for (const id of added) this.addMember(g, id)
      if (added.length) {
        this.groupTip(g.groupID, { operationType: TYPES.GRP_TIP_MBR_JOIN, operatorID: me, userIDList: added, memberList: added.map((id) => ({ userID: id, nick: this.ensureUser(id).nick })) })
        this.groupsChanged(added)
      }
      return { successUserIDList: added, failureUserIDList: [], existedUserIDList: existed, group: this.groupView(g, me) }
    },
    deleteGroupMember: (session, [opts]) => {
      const o = (opts ?? {}) as Json
      const g = this.group(o.groupID)
      const me = String(session.userId)
      this.requireAdmin(g, me)
      const ids = ((o.userIDList as unknown[] | undefined) ?? []).map(String).filter((id) => g.members.has(id) && id !== g.ownerID)
      this.groupTip(g.groupID, { operationType: TYPES.GRP_TIP_MBR_KICKED_OUT, operatorID: me, userIDList: ids, memberList: ids.map((id) => ({ userID: id, nick: this.ensureUser(id).nick })) })
      for (const id of ids) g.members.delete(id)
      this.groupsChanged(ids)
      return { group: this.groupView(g, me), userIDList: ids }
    },
    setGroupMemberRole: (session, [opts]) => {
      const o = (opts ?? {}) as Json
      const g = this.group(o.groupID)
      const me = String(session.userId)
      if (this.member(g, me).role !== 'Owner') throw new WorldError(10007, 'only the owner may set admins')
      const target = this.member(g, String(o.userID))
      const role = String(o.role) === 'Admin' ? 'Admin' : 'Member'
      target.role = role
      this.groupTip(g.groupID, {
        operationType: role === 'Admin' ? TYPES.GRP_TIP_MBR_SET_ADMIN : TYPES.GRP_TIP_MBR_CANCELED_ADMIN,
        operatorID: me,
        userIDList: [target.userID],
        memberList: [{ userID: target.userID, nick: this.ensureUser(target.userID).nick }],
      })
      return { group: this.groupView(g, me) }
    },
    setGroupMemberMuteTime: (session, [opts]) => {
      const o = (opts ?? {}) as Json
      const g = this.group(o.groupID)
      const me = String(session.userId)
      this.requireAdmin(g, me)
      const target = this.member(g, String(o.userID))
      const seconds = Math.max(0, Number(o.muteTime) || 0)
      target.muteUntil = seconds > 0 ? this.now() + seconds * 1000 : 0
      this.groupTip(g.groupID, {
        operationType: TYPES.GRP_TIP_MBR_PROFILE_UPDATED,
        operatorID: me,
        userIDList: [target.userID],
        memberList: [{ userID: target.userID, nick: this.ensureUser(target.userID).nick, muteTime: seconds }],
      })
      return { group: this.groupView(g, me), member: this.memberView(g, target) }
    },
    setGroupMemberNameCard: (session, [opts]) => {
      const o = (opts ?? {}) as Json
      const g = this.group(o.groupID)
      const me = String(session.userId)
      const targetId = String(o.userID ?? me)
      if (targetId !== me) this.requireAdmin(g, me)
      this.member(g, targetId).nameCard = String(o.nameCard ?? '')
      return { group: this.groupView(g, me) }
    },
    getGroupApplicationList: (session) => {
      const me = String(session.userId)
      const list: Json[] = []
      for (const g of this.groups.values()) {
        if ((g.members.get(me)?.role ?? 'Member') === 'Member') continue
        list.push(...g.applications.map((a) => this.applicationView(a)))
      }
      return { applicationList: list }
    },
    handleGroupApplication: (session, [opts]) => {
      const o = (opts ?? {}) as Json
      const app = (o.application ?? {}) as Json
      const g = this.group(app.groupID)
      const me = String(session.userId)
      this.requireAdmin(g, me)
      const applicant = String(app.applicant ?? '')
      const pending = g.applications.find((a) => a.applicant === applicant)
      if (!pending) throw new WorldError(10024, 'application already handled')
      g.applications = g.applications.filter((a) => a !== pending)
      if (String(o.handleAction) === 'Agree') {
        this.addMember(g, applicant)
        this.groupTip(g.groupID, { operationType: TYPES.GRP_TIP_MBR_JOIN, operatorID: applicant, userIDList: [applicant], memberList: [{ userID: applicant, nick: this.ensureUser(applicant).nick }] })
        this.groupsChanged([applicant])
      }
      return { group: this.groupView(g, me) }
    },

    // Cloud search
    searchCloudMessages: (session, [opts]) => {
      const o = (opts ?? {}) as Json
      const me = String(session.userId)
      const words = ((o.keywordList as unknown[] | undefined) ?? []).map((w) => String(w).toLowerCase()).filter(Boolean)
      const results: Json[] = []
      for (const c of this.conversationsOf(me)) {
        if (o.conversationID && c.conversationID !== o.conversationID) continue
        const id = String(c.conversationID)
        const key = id.startsWith('GROUP') ? `group:${id.slice(5)}` : this.c2cKey(me, id.slice(3))
        const hits = (this.messages.get(key) ?? []).filter((s) => {
          if (s.hiddenFor.has(me) || s.msg.isRevoked) return false
          const text = String(((s.msg.payload ?? {}) as Json).text ?? '').toLowerCase()
          return words.some((w) => text.includes(w))
        })
        if (hits.length) results.push({ conversationID: id, messageCount: hits.length, messageList: hits.map((s) => this.viewOf(s, me)) })
      }
      return { totalCount: results.reduce((n, r) => n + Number(r.messageCount), 0), searchResultList: results, cursor: '' }
    },
    searchCloudUsers: (_session, [opts]) => {
      const words = ((((opts ?? {}) as Json).keywordList as unknown[] | undefined) ?? []).map((w) => String(w).toLowerCase())
      const list = [...this.users.values()].filter((u) => words.some((w) => w && (u.userID.toLowerCase().includes(w) || u.nick.toLowerCase().includes(w))))
      return { totalCount: list.length, searchResultList: list.map((u) => ({ ...u })), cursor: '' }
    },
    searchCloudGroups: (_session, [opts]) => {
      const words = ((((opts ?? {}) as Json).keywordList as unknown[] | undefined) ?? []).map((w) => String(w).toLowerCase())
      const list = [...this.groups.values()].filter(
        (g) => g.type !== TYPES.GRP_AVCHATROOM && words.some((w) => w && (g.groupID.toLowerCase().includes(w) || g.name.toLowerCase().includes(w))),
      )
      return { totalCount: list.length, searchResultList: list.map((g) => this.groupView(g)), cursor: '' }
    },
    searchCloudGroupMembers: (_session, [opts]) => {
      const o = (opts ?? {}) as Json
      const words = ((o.keywordList as unknown[] | undefined) ?? []).map((w) => String(w).toLowerCase())
      const groupIDs = Array.isArray(o.groupIDList) && o.groupIDList.length ? (o.groupIDList as string[]) : [...this.groups.keys()]
      const results: Json[] = []
      for (const id of groupIDs) {
        const g = this.groups.get(String(id))
        if (!g) continue
        const members = [...g.members.values()].filter((m) => {
          const u = this.ensureUser(m.userID)
          return words.some((w) => w && (m.userID.toLowerCase().includes(w) || u.nick.toLowerCase().includes(w) || m.nameCard.toLowerCase().includes(w)))
        })
        if (members.length) results.push({ groupID: g.groupID, memberCount: members.length, memberList: members.map((m) => this.memberView(g, m)) })
      }
      return { totalCount: results.reduce((n, r) => n + Number(r.memberCount), 0), searchResultList: results, cursor: '' }
    },
  }

  /** Methods the world answers (the SDK double exposes exactly these plus its local ones). */
  remoteMethods(): string[] {
    return Object.keys(this.handlers)
  }
}
