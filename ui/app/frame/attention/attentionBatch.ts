// What a batch of received messages means for the user's attention: the attention items (the notice
// item first, then one per other conversation), whether a sound is due without system attention, and
// the business notices among the messages. Pure: the home frame hands in everything it knows.
import { isTypingStatusCustomData, type ChatMessage, type AttentionItem } from '@/im'
import { groupTipKind, isWalletAppMessage, isWalletOrGiftMessage, isWalletTipMessage, walletMessagePreview } from '@/chat'
import { NOTICE_SCHEMA, readNoticeMessageData } from '@/core/notices/noticeModel'

export interface AttentionRow {
  id: string
  kind: 'c2c' | 'group'
  title: string
  avatar: string
  unread: number
  muted: boolean
  preview?: string
  previewBody?: string
}

export interface AttentionBatchInput {
  batch: readonly ChatMessage[]
  rows: ReadonlyMap<string, AttentionRow>
  selfId: string
  /** The conversation the chats tab shows in a visible, focused window ("" when none). */
  openShownId: string
  /** The platform entry is shown in a visible, focused window. */
  platformPaneShown: boolean
  now: number
  muteSuppressedUntil: number
  systemAttentionUsable: boolean
  platformUnread: number
  isNoticeSender(chatId: string): boolean
}

export interface AttentionBatchResult {
  items: AttentionItem[]
  /** Without system attention: whether the in-app sound is due. */
  playSound: boolean
  notices: ChatMessage[]
  /** A notice of an order review gift came (its effects refresh). */
  reviewGift: boolean
}

function isTyping(message: ChatMessage): boolean {
  return Boolean(message.isTypingSignal) || (message.type === 'TIMCustomElem' && isTypingStatusCustomData(message.customData))
}

export function isBusinessNoticeMessage(message: ChatMessage, selfId: string, isNoticeSender: (id: string) => boolean): boolean {
  if (message.isSelf || (selfId && message.from === selfId)) return false
  if (isNoticeSender(message.from)) return true
  return typeof message.customData === 'string' && message.customData.includes(NOTICE_SCHEMA)
}

/** Messages that break through a muted conversation: money and gifts. */
function breaksMute(message: ChatMessage): boolean {
  return isWalletOrGiftMessage(message)
}

/** Row avatars may be a bare letter (the list draws it); a notification needs a picture address. */
function pictureOf(value: string | undefined): string {
  const t = (value ?? '').trim()
  return /^(https?:|data:image\/|blob:|\/)/i.test(t) ? t : ''
}

function titleOf(message: ChatMessage, row: AttentionRow | undefined, kind: 'c2c' | 'group'): string {
  if (row?.title) return row.title
  if (kind === 'group') return message.groupID || '群聊消息'
  return message.nameCard || message.nick || message.from || '新消息'
}

function bodyOf(message: ChatMessage, row: AttentionRow | undefined, kind: 'c2c' | 'group', selfId: string): string {
  if (isWalletAppMessage(message) || isWalletTipMessage(message)) {
    const wallet = walletMessagePreview(message, selfId)
    if (wallet) return wallet
  }
  let text = (message.previewText || '').trim() || (row?.previewBody || row?.preview || '').trim()
  const sender = (message.nameCard || message.nick || '').trim()
  if (text && kind === 'group' && sender) text = `${sender}：${text}`
  return text || '你收到一条新消息'
}

export function buildAttentionBatch(input: AttentionBatchInput): AttentionBatchResult {
  const notices: ChatMessage[] = []
  const ordinary: ChatMessage[] = []
  for (const message of input.batch ?? []) {
    if (isBusinessNoticeMessage(message, input.selfId, input.isNoticeSender)) notices.push(message)
    else ordinary.push(message)
  }
  const reviewGift = notices.some((message) => readNoticeMessageData(message.customData).bizType === 'ORDER_REVIEW_GIFT')
  const suppressed = input.now < input.muteSuppressedUntil
  const items: AttentionItem[] = []
  let alerting = false

  if (!suppressed && notices.length > 0 && !input.platformPaneShown) {
    const last = notices[notices.length - 1]
    const data = readNoticeMessageData(last.customData)
    const body = [data.title, data.content].filter(Boolean).join('：')
    items.push({
      conversationId: last.conversationID,
      title: 'Orvane通知',
      body: body || '你收到一条平台通知',
      avatar: '',
      unread: Math.max(1, Math.floor(input.platformUnread) || 0),
      timestamp: input.now,
      kind: 'message',
      targetType: 'platform-notice',
      targetValue: data.targetType === 'PROVIDER_ORDER_HALL' ? 'provider-hall' : 'platform',
    })
  }

  if (!suppressed) {
    const seen = new Set<string>()
    for (const message of ordinary) {
      const id = message.conversationID
      if (!id || message.isSelf || (input.selfId && message.from === input.selfId) || message.isSilentDeleted || isTyping(message)) continue
      if (groupTipKind(message) !== 'none') continue
      if (!input.systemAttentionUsable && id === input.openShownId) continue
      const row = input.rows.get(id)
      if (row?.muted && !breaksMute(message)) continue
      alerting = true
      if (seen.has(id)) continue
      seen.add(id)
      const kind: 'c2c' | 'group' = row?.kind ?? (message.kind === 'group' || id.startsWith('GROUP') ? 'group' : 'c2c')
      items.push({
        conversationId: id,
        title: titleOf(message, row, kind),
        body: bodyOf(message, row, kind, input.selfId),
        avatar: pictureOf(row?.avatar) || (kind === 'c2c' ? pictureOf(message.avatar) : ''),
        unread: Math.max(1, Math.floor(row?.unread ?? 0) || 0),
        timestamp: input.now,
        kind: 'message',
        targetType: 'conversation',
        targetValue: id,
      })
    }
  }

  return { items, playSound: !input.systemAttentionUsable && (items.length > 0 || alerting), notices, reviewGift }
}

/** Chat unread + platform notices + community notices, each at least 0. */
export function badgeTotal(chatUnread: number, platformUnread: number, communityUnread: number): number {
  const part = (n: number) => Math.max(0, Math.floor(Number(n)) || 0)
  return part(chatUnread) + part(platformUnread) + part(communityUnread)
}
