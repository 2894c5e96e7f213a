// One-line previews and display texts of chat messages, revoke notes and group-tip sentences.

import { type AnyRecord, asRecord, firstText, isRecord, parseJsonRecord, textOf, toBoolean } from './fields'
import { diagnose } from './diagnostics'
import { locationTitle, sanitizePreviewText } from './textRules'

export interface PreviewContext {
  message: AnyRecord
  source: AnyRecord
  loginUserId: string
  kind: 'c2c' | 'group'
  isRevoked: boolean
  /** The custom display's preview, for custom elements. */
  customPreview?: string
}

const FIXED: Record<string, string> = {
  TIMSoundElem: '[语音]',
  TIMImageElem: '[图片]',
  TIMVideoFileElem: '[视频]',
  TIMFileElem: '[文件]',
  TIMFaceElem: '[表情]',
  TIMRelayElem: '[聊天记录]',
}

export function elementTypeOf(message: AnyRecord, source: AnyRecord): string {
  return textOf(source.type) || firstText(message, ['type', 'elemType'])
}

function senderOf(message: AnyRecord, source: AnyRecord): string {
  return firstText(message, ['from', 'fromAccount', 'sender']) || firstText(source, ['from', 'fromAccount', 'sender'])
}

export function isOwnMessage(message: AnyRecord, source: AnyRecord, loginUserId: string): boolean {
  const sender = senderOf(message, source)
  if (sender && loginUserId) return sender === loginUserId
  return (
    textOf(message.flow) === 'out' ||
    toBoolean(message.isSelf) ||
    toBoolean(message.isFromSelf) ||
    toBoolean(message.isMe)
  )
}

export function resolveRevokedMessageText(ctx: PreviewContext): string {
  const { message, source } = ctx
  const own = isOwnMessage(message, source, ctx.loginUserId)
  if (ctx.kind !== 'group') return own ? '您撤回了一条消息' : '对方撤回了一条消息'
  const cloud = parseJsonRecord(textOf(message.cloudCustomData) || textOf(source.cloudCustomData))
  if (cloud && toBoolean(cloud.revokeByAdmin)) return '管理员撤回了一条消息'
  if (own) return '您撤回了一条消息'
  const keys = ['friendRemark', 'nameCard', 'nick', 'nickName', 'sender', 'from', 'userID', 'userId']
  const name = firstText(message, keys) || firstText(source, keys)
  return `${name || '有人'}撤回了一条消息`
}

function payloadOf(source: AnyRecord): AnyRecord {
  return asRecord(source.payload)
}

export function resolveConversationPreviewBody(ctx: PreviewContext): string {
  const { message, source } = ctx
  let preview: string
  const type = elementTypeOf(message, source)
  const payload = payloadOf(source)
  if (ctx.isRevoked) {
    preview = resolveRevokedMessageText(ctx)
  } else if (type === 'TIMTextElem') {
    preview = sanitizePreviewText(textOf(payload.text) || textOf(source.text)) || '[暂无消息]'
  } else if (FIXED[type]) {
    preview = FIXED[type]
  } else if (type === 'TIMLocationElem') {
    const title = locationTitle(firstText(payload, ['description', 'desc']))
    preview = title ? `[位置] ${title}` : '[位置]'
  } else if (type === 'TIMCustomElem') {
    preview = ctx.customPreview ?? '[自定义消息]'
  } else if (type === 'TIMGroupTipElem' || type === 'TIMGroupSystemNoticeElem') {
    preview = resolveGroupMessagePreview(message, source)
  } else {
    preview =
      sanitizePreviewText(
        firstText(message, ['messageForShow']) || firstText(payload, ['text', 'description', 'extension']),
      ) || '[消息]'
  }
  const status = textOf(message.status).toLowerCase()
  if (status === 'unsend' || status === 'sending') return preview ? `发送中… ${preview}` : '发送中…'
  return preview
}

export function resolveChatMessageText(ctx: PreviewContext, preview: string): string {
  if (ctx.isRevoked) return preview
  const type = elementTypeOf(ctx.message, ctx.source)
  const payload = payloadOf(ctx.source)
  if (type === 'TIMTextElem') {
    const raw = typeof payload.text === 'string' ? payload.text : textOf(ctx.source.text)
    return raw.replace(/\r\n/g, '\n').trim() || preview
  }
  if (type === 'TIMLocationElem') {
    const title = locationTitle(firstText(payload, ['description', 'desc']))
    return title ? `[位置] ${title}` : preview
  }
  if (type === 'TIMRelayElem') return firstText(payload, ['title', 'messageTitle']) || preview
  return preview
}

// ---- Group tips ----

/** The source of a tip widened by its element payload, `elements` record and first body entry. */
export function tipSourceOf(message: AnyRecord, source: AnyRecord): AnyRecord {
  const tip: AnyRecord = { ...source, ...payloadOf(source) }
  if (isRecord(message.elements)) Object.assign(tip, message.elements)
  const body = message.messageBody
  if (Array.isArray(body) && isRecord(body[0])) {
    Object.assign(tip, body[0], asRecord(body[0].elements), asRecord(body[0].payload))
  }
  return tip
}

export function tipOperationType(tip: AnyRecord): number {
  let value: unknown
  for (const key of ['operationType', 'opType', 'tipsType', 'groupTipsType']) {
    if (tip[key] !== undefined && tip[key] !== null && tip[key] !== '') {
      value = tip[key]
      break
    }
  }
  if (value === undefined) return -1
  if (typeof value === 'number') return Number.isFinite(value) ? Math.trunc(value) : -1
  const text = String(value).trim()
  if (/^-?\d+$/.test(text)) return Number(text)
  const w = text.toUpperCase()
  if (w.includes('INVITE')) return 101
  if (w.includes('JOIN') || w.includes('ENTER')) return 1
  if (w.includes('QUIT') || w.includes('LEAVE') || w.includes('EXIT')) return 2
  if (w.includes('KICK')) return 3
  if (w.includes('SET') && w.includes('ADMIN')) return 4
  if ((w.includes('CANCEL') || w.includes('REVOKE') || w.includes('REMOVE')) && w.includes('ADMIN')) return 5
  const changed = ['INFO', 'PROFILE', 'MODIFY', 'UPDATED'].some((k) => w.includes(k))
  if (w.includes('GROUP') && changed) return 6
  if (w.includes('MEMBER') && changed) return 7
  if (w.includes('UNBAN')) return 11
  if (w.includes('BAN')) return 10
  return -1
}

function firstRecord(record: AnyRecord, keys: readonly string[]): AnyRecord | null {
  for (const key of keys) if (isRecord(record[key])) return record[key] as AnyRecord
  return null
}

function operatorName(message: AnyRecord, tip: AnyRecord): string {
  const keys = ['operatorProfile', 'operatorInfo', 'opMember']
  const op: AnyRecord = { ...(firstRecord(tip, keys) ?? {}), ...(firstRecord(message, ['opMember', 'operatorProfile', 'operatorInfo']) ?? {}) }
  const id = firstText(tip, ['operatorID', 'opUser', 'opUserID'])
  if (id && !op.operatorID) op.operatorID = id
  return firstText(op, ['friendRemark', 'remark', 'nickName', 'nick', 'userID', 'userId', 'operatorID']) || '有人'
}

function firstList(record: AnyRecord, keys: readonly string[]): unknown[] | null {
  for (const key of keys) if (Array.isArray(record[key])) return record[key] as unknown[]
  return null
}

function memberNames(tip: AnyRecord): string {
  const list = firstList(tip, ['memberInfoList', 'memberList', 'msgMemberInfo', 'userList']) ?? []
  const names = list
    .map((e) => (typeof e === 'string' ? e.trim() : firstText(e, ['friendRemark', 'nameCard', 'nick', 'nickName', 'userID', 'userId'])))
    .filter((n) => n !== '')
  if (names.length) return names.join('、')
  const ids = (firstList(tip, ['userIDList', 'userIdList']) ?? []).map(textOf).filter((n) => n !== '')
  return ids.length ? ids.join('、') : '有人'
}

const CHANGE_LABELS = ['自定义字段', '群头像', '群简介', '群名称', '群公告', '群主', '全员禁言状态', '消息接收方式', '加群方式']

function changeLabel(typeText: string, typeNumber: number): string {
  if (typeNumber >= 0 && typeNumber < CHANGE_LABELS.length) return CHANGE_LABELS[typeNumber]
  const w = typeText.toUpperCase()
  if (w.includes('NAME')) return '群名称'
  if (w.includes('FACE_URL')) return '群头像'
  if (w.includes('NOTIFICATION')) return '群公告'
  if (w.includes('INTRODUCTION')) return '群简介'
  if (w.includes('OWNER')) return '群主'
  if (w.includes('MUTE_ALL') || w.includes('SHUT_UP_ALL')) return '全员禁言状态'
  if (w.includes('RECEIVE') && w.includes('MESSAGE')) return '消息接收方式'
  if (w.includes('GROUP_ADD')) return '加群方式'
  if (w.includes('CUSTOM')) return '自定义字段'
  return ''
}

function profileChangeText(operator: string, changes: unknown[]): string {
  const parts: string[] = []
  let anyOn = false
  for (const change of changes) {
    const c = asRecord(change)
    const typeText = textOf(c.type)
    const typeNumber = /^-?\d+$/.test(typeText) ? Number(typeText) : -1
    if (typeText.toUpperCase().includes('FACE_URL') || typeNumber === 1) return `${operator} 修改了群头像`
    if (toBoolean(c.boolValue)) anyOn = true
    const label = changeLabel(typeText, typeNumber)
    if (!label) continue
    const value = sanitizePreviewText(textOf(c.value))
    parts.push(value ? `${label}为 ${value}` : label)
  }
  const result = parts.length ? parts.join(' / ') : '群资料'
  if (result === '全员禁言状态') return anyOn ? `${operator} 开启全员禁言` : `${operator} 取消全员禁言`
  return `${operator}修改${result}`
}

function memberChangeText(message: AnyRecord, tip: AnyRecord): string {
  const members = firstList(tip, ['memberInfoList', 'memberList', 'userList', 'msgMemberInfo']) ?? []
  const records = [
    ...(firstList(tip, ['memberChangeInfoList', 'memberChangeList', 'memberExtraInfoList', 'msgMemberInfo', 'memberInfoList', 'memberList']) ?? []),
    ...(isRecord(tip.memberExtraInfo) ? [tip.memberExtraInfo] : []),
  ].filter(isRecord)
  if (!members.length || !records.length) return ''
  const out: string[] = []
  for (const member of members) {
    const id = typeof member === 'string' ? member.trim() : firstText(member, ['userID', 'userId'])
    const name = typeof member === 'string' ? id : firstText(member, ['friendRemark', 'nameCard', 'nick', 'nickName', 'userID', 'userId'])
    let record = records.find((r) => id !== '' && firstText(r, ['userID', 'userId']) === id)
    if (!record && members.length === 1 && records.length === 1) record = records[0]
    if (!record) continue
    const mute = Number(record.muteTime ?? record.shutupTime ?? 0)
    out.push(`${name || '有人'}${mute !== 0 && Number.isFinite(mute) ? ' 被禁言' : ' 被解除禁言'}`)
  }
  void message
  return out.join('、')
}

export function resolveStructuredGroupTipText(message: AnyRecord, source: AnyRecord): string {
  const tip = tipSourceOf(message, source)
  const type = tipOperationType(tip)
  const operator = operatorName(message, tip)
  switch (type) {
    case -1:
      return ''
    case 1:
      return `用户${memberNames(tip)}加入了群聊`
    case 101:
      return `${operator}邀请${memberNames(tip)}加入群组`
    case 2:
      return `${operator}退出群聊`
    case 3:
      return `${operator}将${memberNames(tip)}踢出群组`
    case 4:
      return `${operator}将 ${memberNames(tip)} 设置为管理员`
    case 5:
      return `${operator}将 ${memberNames(tip)} 取消管理员`
    case 6: {
      const changes = firstList(tip, ['groupChangeInfoList', 'groupChangeList'])
      return changes ? profileChangeText(operator, changes) : `${operator}修改群资料`
    }
    case 7:
      return memberChangeText(message, tip)
    case 10:
      return `${memberNames(tip)} 被禁言`
    case 11:
      return `${memberNames(tip)} 被解除禁言`
    default:
      return type >= 0 ? `系统消息 ${type}` : ''
  }
}

const GENERIC_TIP = /^\[?群提示(消息)?\]?$/

function normalizeTipText(text: string, message: AnyRecord, source: AnyRecord): string {
  if (!text) return ''
  if (GENERIC_TIP.test(text)) return resolveStructuredGroupTipText(message, source)
  return text.replace(/修改了?群头像为\s*$/, '修改了群头像')
}

export function resolveGroupMessagePreview(message: AnyRecord, source: AnyRecord): string {
  const shown = normalizeTipText(sanitizePreviewText(firstText(message, ['messageForShow']) || firstText(source, ['messageForShow'])), message, source)
  if (shown) return shown
  const structured = resolveStructuredGroupTipText(message, source)
  if (structured) return structured
  const tip = tipSourceOf(message, source)
  const fallback = normalizeTipText(sanitizePreviewText(firstText(tip, ['text', 'description', 'extension'])), message, source)
  if (!fallback) diagnose('generic-tip', 'group tip stays generic', { message, tip })
  return fallback || '群提示'
}

/** Tip types that change a group's profile, admins or mutes: open panes reload the group. */
export const GROUP_TIP_RELOAD_TYPES: ReadonlySet<number> = new Set([4, 5, 6, 7, 10, 11])
