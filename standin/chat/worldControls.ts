// The chat world's controls for tests and the demo: register users, inject messages, notices and
// history, act as a peer (revoke, edit, type, read), expire signatures, kick, fail or drop methods,
// and put groups and members in place.
import { EVENT, TYPES } from './constants'
import { BULK_PICTURE, type ConvState, type Json, MESSAGE_DEFAULTS, WorldError, type WorldGroup } from './wire'
import { WorldModel } from './worldModel'

export abstract class WorldControls extends WorldModel {
  // ---- Control API for tests ----

  notifyUser(userId: string, event: string, data: unknown): void {
    this.emitUser(userId, event, data)
  }

  /** A coming call of `method` fails with `code`: the next one, or the one after `skip` successful calls. */
  failNext(method: string, code: number, message = `${method} failed`, skip = 0): void {
    const queue = this.failures.get(method) ?? []
    queue.push({ code, message, skip: Math.max(0, Math.floor(skip) || 0) })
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
      ...MESSAGE_DEFAULTS,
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

  /** A message of the past (seeds, bulk history): stored by time, with no events and no unread count. */
  addHistory(input: {
    from: string
    to?: string
    groupID?: string
    type?: string
    payload?: Json
    timeMs: number
    cloudCustomData?: string
    atUserList?: string[]
    extra?: Json
  }): Json {
    this.ensureUser(input.from)
    if (!input.groupID && input.to) this.ensureUser(input.to)
    const conversationType = input.groupID ? TYPES.CONV_GROUP : TYPES.CONV_C2C
    const to = input.groupID ?? input.to ?? ''
    const msg: Json = {
      ID: `h-${this.seq}-${Math.floor(Math.random() * 1e9).toString(36)}`,
      type: input.type ?? TYPES.MSG_TEXT,
      payload: input.payload ?? { text: '' },
      conversationType,
      to,
      cloudCustomData: input.cloudCustomData ?? '',
      atUserList: input.atUserList ?? [],
      needReadReceipt: false,
      random: Math.floor(Math.random() * 1e9),
      ...input.extra,
    }
    return this.store(msg, input.from, undefined, { timeMs: input.timeMs, quiet: true })
  }

  /** Sets a user's own facts of a conversation (unread count, pin, remind type, draft). */
  setConversationState(userId: string, conversationID: string, facts: Partial<Pick<ConvState, 'unreadCount' | 'isPinned' | 'messageRemindType' | 'draftText'>>): void {
    Object.assign(this.state(userId, conversationID), facts)
    this.conversationsChanged(userId)
  }

  /** The stored messages of a conversation as `userId` sees them, oldest first. */
  messagesOf(userId: string, conversationID: string): Json[] {
    this.ensureSeeded()
    return (this.messages.get(this.keyFor(userId, conversationID)) ?? []).filter((s) => !s.hiddenFor.has(userId)).map((s) => this.viewOf(s, userId))
  }

  /** `count` one-to-one conversations of `userId` with new peers, one message each (lists of any length). */
  bulkConversations(userId: string, count: number, start = 1): string[] {
    const ids: string[] = []
    const base = this.now()
    for (let i = 0; i < count; i += 1) {
      const peer = `bulk_${start + i}`
      this.registerUser({ userID: peer, nick: `批量会话 ${start + i}` })
      this.addHistory({ from: peer, to: userId, payload: { text: `第 ${start + i} 个会话的消息` }, timeMs: base - (i + 1) * 60_000 })
      ids.push(`C2C${peer}`)
    }
    this.conversationsChanged(userId)
    return ids
  }

  /**
   * `count` older messages in a conversation of `userId`, alternating sides, a minute apart before the
   * oldest. `mixed` puts images, files and stickers among the texts.
   */
  bulkHistory(userId: string, conversationID: string, count: number, mixed = false): number {
    const existing = this.messages.get(this.keyFor(userId, conversationID)) ?? []
    const oldest = existing.length ? Number(existing[0].msg.time) * 1000 : this.now()
    const isGroup = conversationID.startsWith('GROUP')
    const target = isGroup ? conversationID.slice(5) : conversationID.slice(3)
    const others = isGroup ? [...this.group(target).members.keys()].filter((u) => u !== userId) : [target]
    for (let i = 0; i < count; i += 1) {
      const mine = i % 3 === 2
      const from = mine ? userId : others[i % Math.max(1, others.length)] ?? target
      const timeMs = oldest - (count - i) * 60_000
      const { type, payload } = mixed ? this.mixedContent(i) : { type: TYPES.MSG_TEXT, payload: { text: `历史消息 ${i + 1}` } }
      if (isGroup) this.addHistory({ from, groupID: target, type, payload, timeMs })
      else this.addHistory({ from, to: mine ? target : userId, type, payload, timeMs })
    }
    return count
  }

  bulkPictureUrl = ''

  /** The i-th message of mixed bulk history: mostly texts (some with links), images, files and stickers. */
  mixedContent(i: number): { type: string; payload: Json } {
    if (!this.bulkPictureUrl) this.bulkPictureUrl = this.storeFile(BULK_PICTURE, 'bulk.png', 'image/png')
    const url = this.bulkPictureUrl
    if (i % 10 === 3) {
      const entry = (type: number) => ({ type, sizeType: type, url, width: 2, height: 2, size: BULK_PICTURE.length })
      return { type: TYPES.MSG_IMAGE, payload: { uuid: `bulk-${i}`, imageFormat: 'image/png', imageInfoArray: [entry(0), entry(1), entry(2)] } }
    }
    if (i % 10 === 7) return { type: TYPES.MSG_FILE, payload: { uuid: `bulk-${i}`, fileName: `记录-${i + 1}.png`, fileSize: BULK_PICTURE.length, fileUrl: url, downloadFlag: 2 } }
    if (i % 25 === 11) {
      const data = JSON.stringify({ type: 'bv_sticker', ver: 1, data: { source: 'store', packId: 1001, assetId: 5, url, hash: '' } })
      return { type: TYPES.MSG_CUSTOM, payload: { data, description: '[表情]', extension: 'bv_sticker' } }
    }
    const text = i % 10 === 5 ? `第 ${i + 1} 条：攻略见 https://example.com/guide/${i + 1} [e:009]` : `历史消息 ${i + 1}`
    return { type: TYPES.MSG_TEXT, payload: { text } }
  }

  /** The sender revokes a message without a page of its own (its sessions are told too). */
  peerRevoke(messageID: string): Json {
    const s = this.stored({ ID: messageID })
    this.markRevoked(s, String(s.msg.from))
    return this.viewOf(s, String(s.msg.from))
  }

  /** A message of the seed's past that its sender took back (no events). */
  peerRevokeQuietly(messageID: string): void {
    const s = this.stored({ ID: messageID })
    s.msg.isRevoked = true
    s.msg.revoker = s.msg.from
  }

  /** The sender edits a text message without a page of its own. */
  peerEdit(messageID: string, text: string): Json {
    const s = this.stored({ ID: messageID })
    let custom: Json = {}
    try {
      const parsed = JSON.parse(String(s.msg.cloudCustomData || '{}')) as unknown
      if (parsed && typeof parsed === 'object' && !Array.isArray(parsed)) custom = parsed as Json
    } catch {
      custom = {}
    }
    custom.messageEdited = { edited: true, editTime: Math.floor(this.now() / 1000) }
    this.applyModify(s, { ...((s.msg.payload ?? {}) as Json), text }, JSON.stringify(custom))
    return this.viewOf(s, String(s.msg.from))
  }

  /** A typing signal from `from` to `to`, delivered to online sessions only and never stored. */
  typing(from: string, to: string, isTyping: boolean): void {
    this.ensureUser(from)
    const data = JSON.stringify({
      businessID: 'user_typing_status',
      typingStatus: isTyping ? 1 : 0,
      userAction: 14,
      version: 0,
      actionParam: isTyping ? 'EIMAMSG_InputStatus_Ing' : 'EIMAMSG_InputStatus_End',
    })
    const view: Json = {
      ...MESSAGE_DEFAULTS,
      ID: `typing-${this.seq++}`,
      type: TYPES.MSG_CUSTOM,
      payload: { data, description: '', extension: '' },
      conversationType: TYPES.CONV_C2C,
      conversationID: `C2C${from}`,
      to,
      from,
      flow: 'in',
      time: Math.floor(this.now() / 1000),
      status: 'success',
      isRevoked: false,
      nick: this.ensureUser(from).nick,
      avatar: this.ensureUser(from).avatar,
    }
    this.emitUser(to, EVENT.MESSAGE_RECEIVED, [view])
  }

  /** Members read a group message (or the peer a one-to-one one) without a page of their own. */
  readBy(messageID: string, userIds: string[]): Json {
    const s = this.stored({ ID: messageID })
    const sender = String(s.msg.from)
    for (const id of userIds) {
      if (id === sender) continue
      s.readBy.add(id)
    }
    if (s.msg.conversationType === TYPES.CONV_GROUP) {
      const info = (this.viewOf(s, sender).readReceiptInfo ?? {}) as Json
      this.emitUser(sender, EVENT.MESSAGE_READ_RECEIPT_RECEIVED, [
        { groupID: s.msg.to, messageID: s.msg.ID, readCount: info.readCount ?? 0, unreadCount: info.unreadCount ?? 0 },
      ])
    } else {
      this.emitUser(sender, EVENT.MESSAGE_READ_BY_PEER, [this.viewOf(s, sender)])
    }
    return this.viewOf(s, sender)
  }

  /** What voice-to-text answers for a voice message. */
  setTranscript(messageID: string, text: string): void {
    this.transcripts.set(messageID, text)
  }

  /** Mutes a member until `untilMs` (0 lifts it) without an administrator's page. */
  setMemberMute(groupID: string, userId: string, untilMs: number): void {
    this.member(this.group(groupID), userId).muteUntil = untilMs
  }

  /** Adds a member with a role (seeds and tests). */
  putMember(groupID: string, userId: string, role: 'Owner' | 'Admin' | 'Member' = 'Member', nameCard = ''): void {
    const g = this.group(groupID)
    this.addMember(g, userId, role)
    this.member(g, userId).nameCard = nameCard
    if (role === 'Owner') g.ownerID = userId
  }

  /** The platform makes a group for its owner with its members (the business registry's creation): the
   *  members learn of it by a join tip in the new conversation and a changed group list. */
  createGroupFor(ownerID: string, input: { groupID: string; name: string; type: string; avatar?: string; memberIds: string[] }): WorldGroup {
    if (this.groups.has(input.groupID)) throw new WorldError(10025, 'group id already used')
    const g = this.putGroup({ groupID: input.groupID, name: input.name, type: input.type, avatar: input.avatar ?? '', ownerID, joinOption: TYPES.JOIN_OPTIONS_NEED_PERMISSION })
    for (const id of input.memberIds) if (id && id !== ownerID) this.addMember(g, id)
    this.groupTip(g.groupID, { operationType: TYPES.GRP_TIP_MBR_JOIN, operatorID: ownerID, memberList: [...g.members.keys()].filter((id) => id !== ownerID).map((userID) => ({ userID, nick: this.users.get(userID)?.nick ?? '' })) })
    this.groupsChanged(g.members.keys())
    return g
  }

  /** Makes a group directly (seeds and tests); `ownerID` becomes its owner. */
  putGroup(input: Partial<Omit<WorldGroup, 'members' | 'applications' | 'attributes' | 'customInfo'>> & { groupID: string; ownerID: string }): WorldGroup {
    const g: WorldGroup = {
      name: input.groupID,
      avatar: '',
      type: TYPES.GRP_PUBLIC,
      introduction: '',
      notification: '',
      createTime: Math.floor(this.now() / 1000),
      muteAllMembers: false,
      joinOption: TYPES.JOIN_OPTIONS_FREE_ACCESS,
      inviteOption: TYPES.INVITE_OPTIONS_FREE_ACCESS,
      ...input,
      members: new Map(),
      applications: [],
      attributes: {},
      customInfo: {},
    }
    this.groups.set(g.groupID, g)
    this.addMember(g, input.ownerID, 'Owner')
    return g
  }

}
