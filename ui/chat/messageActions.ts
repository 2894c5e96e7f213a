// The actions of the message menu: reply, copy, revoke and re-edit, delete, translate, favourite, add a
// sticker to the user's own, voice to text, retry and muting a group member. Each ends in one toast;
// the cached message changes only after the chat service succeeded.
import type { ChatMessage, ImService } from '@/im'
import type { FavoriteInput } from './messageFavoriteRepository'
import { businessConversationId } from './conversationRows'
import { canFavoriteMessage } from './messageMenu'
import { replyElemType, replySenderName } from './replyReference'
import type { DangerDialog } from './dangerDialog'
import { formatMuteDuration } from '@/contacts'

export const VOICE_TO_TEXT_EVENT = 'brenvo-message-voice-to-text-request'

export interface MessageActionPayload {
  action: string
  message: ChatMessage
  conversationKind: 'c2c' | 'group'
}

export interface MuteTarget {
  groupId: string
  userId: string
  name: string
}

export interface Notifier {
  success(text: string): void
  error(text: string): void
  info(text: string): void
  warning(text: string): void
}

export interface MessageActionHost {
  conversation(): { id: string; kind: 'c2c' | 'group'; userId?: string; title?: string } | null
  selfName(): string
  selfAvatar(): string
  setReplyTarget(message: ChatMessage | null): void
  setComposerText(text: string): void
  patchMessage(conversationId: string, messageId: string, patch: (message: ChatMessage) => ChatMessage): void
  removeMessage(conversationId: string, messageId: string): void
  refreshListSoon(delayMs: number): void
  rememberSentText(message: ChatMessage): void
  revokedTextFor(message: ChatMessage): string
  allowAdminActions(): boolean
  /** The member states shown for this group; set a member's mute time when the member is known. */
  setMemberMuteTime(groupId: string, userId: string, muteTime: number): void
  openMuteDialog(target: MuteTarget): void
  closeMuteDialog(): void
  openEmojiPack(packId: string): void
  translationAvailable(): boolean
  translationLanguage(): string
  retry(message: ChatMessage): Promise<void>
  forward(message: ChatMessage): void
}

export interface MessageActionDeps {
  host: MessageActionHost
  ops: () => Pick<ImService, 'revokeChatMessage' | 'deleteChatMessages' | 'translateText' | 'muteGroupMember' | 'resolveFileDownloadSource'>
  favorites: { add(input: FavoriteInput): Promise<{ id: string; duplicated: boolean }> }
  emoji: { addFavorite(assetId: string, scene?: string): Promise<void> }
  clipboard: () => { writeText(text: string): Promise<void> }
  dialog: DangerDialog
  notify: Notifier
  now?: () => number
  dispatch?: (event: Event) => void
}

function errorText(error: unknown, fallback: string): string {
  if (error instanceof Error && error.message.trim()) return error.message
  return fallback
}

const httpUrl = (value: unknown) => (typeof value === 'string' && /^https?:\/\//i.test(value.trim()) ? value.trim() : '')

interface ImageInfo {
  type?: number
  url?: string
  imageUrl?: string
}

/** Original and cover image URLs from the SDK and raw payloads, under both type numbering schemes. */
export function favoriteImageUrls(message: ChatMessage): { media: string; cover: string } {
  const payloads = [(message.sdkMessage as { payload?: Record<string, unknown> } | null)?.payload, message.rawMessage?.payload as Record<string, unknown> | undefined]
  const entries: ImageInfo[] = []
  let original = ''
  for (const payload of payloads) {
    if (!payload) continue
    const list = (Array.isArray(payload.imageInfoArray) ? payload.imageInfoArray : Array.isArray(payload.imageList) ? payload.imageList : []) as ImageInfo[]
    entries.push(...list)
    const info = payload.originalImageInfo as ImageInfo | undefined
    if (!original && info) original = httpUrl(info.url ?? info.imageUrl)
  }
  const usable = entries.filter((entry) => httpUrl(entry.url ?? entry.imageUrl))
  const zeroBased = usable.some((entry) => Number(entry.type) === 0)
  const byType = (...types: number[]) => httpUrl(usable.find((entry) => types.includes(Number(entry.type)))?.url ?? usable.find((entry) => types.includes(Number(entry.type)))?.imageUrl)
  const originalUrl = original || (zeroBased ? byType(0) : byType(1))
  const large = zeroBased ? byType(1) : byType(2)
  const small = zeroBased ? byType(2) : byType(4, 3)
  return { media: originalUrl || small || large, cover: large || small || originalUrl }
}

function favoriteSummary(message: ChatMessage, elemType: number): string {
  if (elemType === 1) return String(message.text ?? '').split('\n')[0].trim() || '文本'
  if (elemType === 3) return '图片'
  if (elemType === 5) return Number(message.videoSecond) > 0 ? `视频 ${Math.round(Number(message.videoSecond))}s` : '视频'
  return String(message.fileName ?? '').trim() || '文件'
}

export function createMessageActions(deps: MessageActionDeps) {
  const { host, notify, dialog } = deps
  const now = deps.now ?? (() => Date.now())
  const dispatch = deps.dispatch ?? ((event: Event) => window.dispatchEvent(event))
  let muting = false

  async function copy(message: ChatMessage): Promise<void> {
    const text = String(message.text || message.previewText || '').trim()
    if (!text) {
      notify.info('当前消息暂无可复制文本')
      return
    }
    try {
      await deps.clipboard().writeText(text)
      notify.success('已复制')
    } catch {
      notify.error('复制失败')
    }
  }

  async function revoke(message: ChatMessage): Promise<void> {
    if (!message.isSelf) return
    try {
      await deps.ops().revokeChatMessage(message, { adminRevoked: false })
      host.rememberSentText(message)
      host.patchMessage(message.conversationID, message.messageID, (cached) => ({ ...cached, isRevoked: true, text: '您撤回了一条消息', previewText: '您撤回了一条消息' }))
      host.refreshListSoon(80)
      notify.success('已撤回消息')
    } catch (error) {
      notify.error(errorText(error, '撤回消息失败'))
    }
  }

  function remove(message: ChatMessage): void {
    dialog.ask({ kind: 'delete-message', title: '删除消息', message: '确定删除这条消息吗？', confirmText: '删除' }, async () => {
      try {
        await deps.ops().deleteChatMessages([message])
        host.removeMessage(message.conversationID, message.messageID)
        host.refreshListSoon(80)
        return true
      } catch (error) {
        notify.error(errorText(error, '删除消息失败'))
        return false
      }
    })
  }

  async function translate(message: ChatMessage): Promise<void> {
    if (!host.translationAvailable()) {
      notify.error('消息翻译功能当前不可用')
      return
    }
    const text = String(message.text || message.previewText || '').trim()
    if (!text) {
      notify.error('该消息内容不支持翻译')
      return
    }
    try {
      const translated = String((await deps.ops().translateText(text, host.translationLanguage())) ?? '').trim()
      if (!translated) throw new Error('该消息内容不支持翻译')
      host.patchMessage(message.conversationID, message.messageID, (cached) => withTranslation(cached, translated))
      notify.success('翻译完成')
    } catch (error) {
      notify.error(errorText(error, '翻译失败'))
    }
  }

  async function favorite(message: ChatMessage, conversationKind: 'c2c' | 'group'): Promise<void> {
    const elemType = replyElemType(message)
    if (!canFavoriteMessage(message as never) || ![1, 3, 5, 6].includes(elemType)) {
      notify.info('当前消息暂不支持收藏')
      return
    }
    try {
      const conversation = host.conversation()
      const peer = message.userID || (message.isSelf ? message.to : message.from) || message.conversationID.replace(/^C2C/i, '')
      const conversationId =
        conversationKind === 'group'
          ? `group_${message.groupID || message.conversationID.replace(/^GROUP/i, '')}`
          : businessConversationId({ id: message.conversationID, kind: 'c2c', userId: peer }) ?? `c2c_${peer}`
      const sdk = (message.sdkMessage ?? {}) as Record<string, unknown>
      const raw = message.rawMessage ?? {}
      const sdkId = [sdk.msgID, sdk.id, sdk.ID, raw.msgID, raw.id, raw.ID].find((value) => typeof value === 'string' && value.trim()) as string | undefined
      const seconds = Math.floor(Number(message.timestampMs) / 1000) || 0
      const msgKey = sdkId || message.messageID || `${message.from}_${seconds}_${String(raw.random ?? '')}`
      const peerName = conversationKind === 'c2c' && !message.isSelf ? conversation?.title ?? '' : ''
      const input: FavoriteInput = {
        conversationId,
        msgKey,
        elemType,
        fromUserId: message.from,
        fromName: replySenderName(message, { selfName: host.selfName(), peerName }),
        fromAvatar: message.isSelf ? host.selfAvatar() : message.avatar,
        msgTime: seconds,
        summary: favoriteSummary(message, elemType),
      }
      if (elemType === 1) input.textContent = String(message.text ?? '').trim()
      if (elemType === 6) {
        const source = await deps
          .ops()
          .resolveFileDownloadSource(message)
          .catch(() => null)
        input.fileName = source?.fileName || message.fileName
        input.fileSize = source?.fileSize || message.fileSize
        input.originMediaUrl = source?.url || message.fileUrl
      }
      if (elemType === 3) {
        const urls = favoriteImageUrls(message)
        input.originMediaUrl = urls.media
        input.originCoverUrl = urls.cover
      }
      if (elemType === 5) {
        input.duration = Math.round(Number(message.videoSecond) || 0)
        input.originMediaUrl = message.videoUrl
        input.originCoverUrl = message.videoSnapshotUrl
      }
      const answer = await deps.favorites.add(input)
      if (answer.duplicated) notify.info('已收藏过')
      else notify.success('已收藏')
    } catch (error) {
      notify.error(errorText(error, '收藏失败'))
    }
  }

  async function addEmoji(message: ChatMessage): Promise<void> {
    if (!message.stickerAssetId) {
      notify.warning('该表情缺少资源信息')
      return
    }
    if (message.stickerSource === 'store') {
      if (!message.stickerPackId) notify.error('该表情缺少分组信息')
      else host.openEmojiPack(message.stickerPackId)
      return
    }
    try {
      await deps.emoji.addFavorite(message.stickerAssetId, 'chat')
      notify.success('已添加到表情')
    } catch (error) {
      notify.error(errorText(error, '收藏表情失败'))
    }
  }

  function muteTarget(message: ChatMessage, kind: 'c2c' | 'group'): MuteTarget | null {
    if (kind !== 'group' || !host.allowAdminActions() || !message.from) return null
    const groupId = message.groupID || message.conversationID.replace(/^GROUP/i, '')
    return { groupId, userId: message.from, name: message.nameCard || message.nick || message.from }
  }

  async function unmute(message: ChatMessage, kind: 'c2c' | 'group'): Promise<void> {
    const target = muteTarget(message, kind)
    if (!target) return
    try {
      await deps.ops().muteGroupMember(target.groupId, target.userId, 0)
      host.setMemberMuteTime(target.groupId, target.userId, 0)
      notify.success(`已解除 ${target.name || '该成员'} 的禁言`)
    } catch (error) {
      notify.error(errorText(error, '解除禁言失败'))
    }
  }

  async function confirmMute(target: MuteTarget, seconds: number): Promise<void> {
    if (muting) return
    muting = true
    try {
      await deps.ops().muteGroupMember(target.groupId, target.userId, seconds)
      host.setMemberMuteTime(target.groupId, target.userId, seconds > 0 ? Math.floor(now() / 1000) + seconds : 0)
      host.closeMuteDialog()
      notify.success(`已禁言 ${target.name || '该成员'} ${formatMuteDuration(seconds)}`)
    } catch (error) {
      notify.error(errorText(error, '禁言失败'))
    } finally {
      muting = false
    }
  }

  async function perform(payload: MessageActionPayload): Promise<void> {
    const { action, message, conversationKind } = payload
    if (!message) return
    switch (action) {
      case 'reply':
        host.setReplyTarget(message)
        return
      case 'copy':
        return copy(message)
      case 'forward':
        if (message.messageID) host.forward(message)
        return
      case 'revoke':
        return revoke(message)
      case 'reEdit': {
        const text = host.revokedTextFor(message)
        if (text.trim()) host.setComposerText(text)
        return
      }
      case 'delete':
        remove(message)
        return
      case 'translate':
        return translate(message)
      case 'favorite':
        return favorite(message, conversationKind)
      case 'addEmoji':
        return addEmoji(message)
      case 'voiceToText':
        dispatch(new CustomEvent(VOICE_TO_TEXT_EVENT, { detail: message.messageID }))
        return
      case 'retry':
        return host.retry(message)
      case 'mute': {
        const target = muteTarget(message, conversationKind)
        if (target) host.openMuteDialog(target)
        return
      }
      case 'unmute':
        return unmute(message, conversationKind)
      default:
        return
    }
  }

  return { perform, confirmMute }
}

/** The message with its translation stored in the local custom data of every shape, sent nowhere. */
export function withTranslation(message: ChatMessage, translated: string): ChatMessage {
  const sdk = message.sdkMessage as { localCustomData?: unknown } | null
  const source = message.localCustomData || (typeof sdk?.localCustomData === 'string' ? sdk.localCustomData : '') || String(message.rawMessage?.localCustomData ?? '')
  let data: Record<string, unknown> = {}
  try {
    const parsed: unknown = JSON.parse(source)
    if (parsed && typeof parsed === 'object' && !Array.isArray(parsed)) data = parsed as Record<string, unknown>
  } catch {
    data = {}
  }
  const localCustomData = JSON.stringify({ ...data, translatedText: translated })
  if (sdk && typeof sdk === 'object') (sdk as { localCustomData?: unknown }).localCustomData = localCustomData
  return { ...message, localCustomData, translatedText: translated, rawMessage: { ...message.rawMessage, localCustomData } }
}
