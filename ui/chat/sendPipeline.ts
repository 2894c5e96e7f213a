// Sending to the open conversation. The chat pane and the composer only say what the user wants to send;
// this pipeline sends it through the chat service and keeps the message cache in step: a message shows
// at once as "unSend", takes its final form when the service confirms it, and is marked "fail" when
// sending fails, from where the user can retry.
import type { ChatMessage, PickedSource, PreparedImageAsset, VideoSource, VoiceAsset } from '@/im'
import { buildReplyCloudCustomData } from './replyReference'
import { pendingGiftDeliveries } from './giftDeliveries'
import { createGiftSend } from './giftSend'
import { errorText, extensionOf, keepCached, placeholderMessage } from './localMessages'
import type { AttachmentPayload, OpenConversation, SendPipelineDeps, StickerPick, TextSendPayload } from './sendPorts'

export const VIDEO_FOLLOW_UP_LOOKUPS = 6

export function createSendPipeline(deps: SendPipelineDeps) {
  const { host, media, notify } = deps
  const now = deps.now ?? (() => Date.now())
  const sleep = deps.sleep ?? ((ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms)))
  const retrying = new Set<string>()
  const placeholders = { host, media, now }

  /** Takes the reply target for one outgoing message; answers its cloud data and a way to put it back. */
  function takeReply(conversation: OpenConversation) {
    const target = host.replyTarget()
    if (!target) return { cloudCustomData: undefined as string | undefined, restore: () => {} }
    const peerName = conversation.kind === 'c2c' && !target.isSelf ? conversation.title ?? '' : ''
    const cloudCustomData = buildReplyCloudCustomData(target, { selfName: host.selfName(), peerName })
    host.setReplyTarget(null)
    return {
      cloudCustomData,
      // Put back only when sending failed before a message existed and no other target was chosen.
      restore: () => {
        if (!host.replyTarget()) host.setReplyTarget(target)
      },
    }
  }

  function target(conversation: OpenConversation) {
    return {
      conversationID: conversation.id,
      kind: conversation.kind,
      userID: conversation.kind === 'c2c' ? conversation.userId ?? '' : undefined,
      needReadReceipt: host.needReadReceipt(conversation),
    }
  }

  async function sendText(payload: TextSendPayload): Promise<void> {
    const conversation = host.conversation()
    if (!conversation) return
    const text = String(payload.text ?? '').replace(/\r\n/g, '\n').trim()
    if (!text) return
    if (conversation.kind === 'group' && payload.atAll && !host.allowAdminActions()) {
      notify.warning('仅群主或管理员可 @所有人')
      return
    }
    const quick = payload.quickPhrase === true
    const reply = quick ? { cloudCustomData: undefined, restore: () => {} } : takeReply(conversation)
    let created: ChatMessage | null = null
    try {
      const sent = await deps.ops().sendTextMessage({
        ...target(conversation),
        text,
        atUserList: payload.atUserList ?? [],
        atAll: payload.atAll === true,
        ...(reply.cloudCustomData ? { cloudCustomData: reply.cloudCustomData } : {}),
        onCreated: (message) => {
          created = message
          host.append(conversation.id, message)
          if (!quick) host.clearComposer()
        },
      })
      host.replace(conversation.id, (created as ChatMessage | null)?.messageID ?? '', sent)
      if (!created && !quick) host.clearComposer()
    } catch (error) {
      const made = created as ChatMessage | null
      if (made) host.patch(conversation.id, made.messageID, { status: 'fail' })
      else reply.restore()
      notify.error(errorText(error, '发送消息失败'))
    }
  }

  async function sendSticker(pick: StickerPick): Promise<void> {
    const conversation = host.conversation()
    if (!conversation || !pick?.assetId || !pick.url) return
    const reply = takeReply(conversation)
    let created: ChatMessage | null = null
    try {
      const sent = await deps.ops().sendStickerMessage({
        ...target(conversation),
        payload: pick as never,
        ...(reply.cloudCustomData ? { cloudCustomData: reply.cloudCustomData } : {}),
        onCreated: (message) => {
          created = message
          host.append(conversation.id, message)
        },
      })
      host.replace(conversation.id, (created as ChatMessage | null)?.messageID ?? '', sent)
    } catch (error) {
      const made = created as ChatMessage | null
      if (made) host.patch(conversation.id, made.messageID, { status: 'fail' })
      else reply.restore()
      notify.error(errorText(error, '发送表情失败'))
    }
  }

  async function sendImageSource(conversation: OpenConversation, source: PickedSource): Promise<void> {
    const reply = takeReply(conversation)
    let createdId = ''
    let prepared: PreparedImageAsset | null = null
    const applyPrepared = () => {
      if (!prepared || !createdId) return
      const patch: Partial<ChatMessage> = { fileName: prepared.fileName, fileSize: prepared.fileSize, imageUrl: prepared.localImageUrl }
      if (prepared.imageWidth > 0) patch.imageWidth = prepared.imageWidth
      if (prepared.imageHeight > 0) patch.imageHeight = prepared.imageHeight
      host.patch(conversation.id, createdId, patch)
    }
    try {
      const file = source.file
      const fileName = file.name || `image-${now()}.png`
      const asset: PreparedImageAsset = {
        file,
        fileName,
        fileSize: file.size,
        mimeType: file.type,
        extension: extensionOf(fileName),
        imageWidth: 0,
        imageHeight: 0,
        localImageUrl: media.createTrackedObjectUrl(file),
        sourcePath: source.sourcePath,
      }
      void media
        .prepareImageMessageAsset(source)
        .then((ready) => {
          prepared = ready
          applyPrepared()
        })
        .catch(() => {})
      const sent = await deps.ops().sendImageMessage({
        ...target(conversation),
        asset,
        inputElement: source.inputElement,
        ...(reply.cloudCustomData ? { cloudCustomData: reply.cloudCustomData } : {}),
        onCreated: (message) => {
          createdId = message.messageID
          host.append(conversation.id, message)
          applyPrepared()
        },
      })
      host.replace(conversation.id, createdId, sent)
    } catch (error) {
      if (createdId) host.patch(conversation.id, createdId, { status: 'fail' })
      else reply.restore()
      notify.error(errorText(error, '发送图片失败'))
    } finally {
      source.dispose()
    }
  }

  /**
   * Shows the placeholder at once and follows the message it stands for: the SDK's message takes its
   * place as soon as the SDK creates it and again once it is sent, keeping the facts only the placeholder
   * knew. A failure marks whichever of them is shown as failed.
   */
  function showPlaceholder(conversationId: string, local: ChatMessage) {
    host.append(conversationId, local)
    let currentId = local.messageID
    return {
      get id(): string {
        return currentId
      },
      take(message: ChatMessage): void {
        host.replace(conversationId, currentId, keepCached(host.find(conversationId, currentId), message))
        currentId = message.messageID
      },
      fail(error: unknown, fallback: string): void {
        host.patch(conversationId, currentId, { status: 'fail' })
        notify.error(errorText(error, fallback))
      },
    }
  }

  async function sendFileSource(conversation: OpenConversation, source: PickedSource): Promise<void> {
    const reply = takeReply(conversation)
    const shown = showPlaceholder(conversation.id, placeholderMessage(placeholders, conversation, 'file', source.file, reply.cloudCustomData))
    try {
      const asset = media.prepareFileMessageAsset(source)
      const sent = await deps.ops().sendFileMessage({
        ...target(conversation),
        asset,
        inputElement: source.inputElement,
        ...(reply.cloudCustomData ? { cloudCustomData: reply.cloudCustomData } : {}),
        onCreated: (message) => shown.take(message),
      })
      shown.take(sent)
    } catch (error) {
      shown.fail(error, '发送文件失败')
    } finally {
      source.dispose()
    }
  }

  /** Sends a prepared voice recording; answers whether it was sent. A failure leaves the message marked
   *  failed and the recording with the caller, who may send it again. */
  async function sendVoice(asset: VoiceAsset): Promise<boolean> {
    const conversation = host.conversation()
    if (!conversation) return false
    const reply = takeReply(conversation)
    const shown = showPlaceholder(conversation.id, placeholderMessage(placeholders, conversation, 'audio', asset.file, reply.cloudCustomData, { url: asset.localAudioUrl, seconds: asset.durationSeconds }))
    try {
      const sent = await deps.ops().sendAudioMessage({
        ...target(conversation),
        asset,
        ...(reply.cloudCustomData ? { cloudCustomData: reply.cloudCustomData } : {}),
        onCreated: (message) => shown.take(message),
      })
      shown.take(sent)
      return true
    } catch (error) {
      shown.fail(error, '发送语音失败')
      return false
    }
  }

  async function followUpVideo(conversationId: string, messageId: string): Promise<void> {
    for (let n = 0; n < VIDEO_FOLLOW_UP_LOOKUPS; n += 1) {
      if (n > 0) await sleep(Math.min(1600, 220 * (n + 1)))
      const found = deps.ops().findMessage(messageId)
      if (!found) continue
      host.replace(conversationId, messageId, keepCached(host.find(conversationId, messageId), found))
      if (found.videoSnapshotUrl && found.videoSecond > 0) return
    }
  }

  async function sendVideoFile(conversation: OpenConversation, source: VideoSource): Promise<void> {
    const reply = takeReply(conversation)
    const local = placeholderMessage(placeholders, conversation, 'video', source.file, reply.cloudCustomData)
    const shown = showPlaceholder(conversation.id, local)
    try {
      const asset = await media.prepareVideoMessageAsset(source)
      const meta = {
        fileName: asset.fileName.trim(),
        fileSize: Math.max(0, asset.fileSize),
        mimeType: asset.mimeType.trim(),
        extension: asset.extension.trim().toLowerCase(),
        durationSeconds: Math.max(0, asset.durationSeconds),
        videoUrl: asset.localVideoUrl.trim(),
        videoWidth: Math.max(0, asset.videoWidth),
        videoHeight: Math.max(0, asset.videoHeight),
        snapshotUrl: asset.snapshotUrl.trim(),
        snapshotWidth: Math.max(0, asset.snapshotWidth),
        snapshotHeight: Math.max(0, asset.snapshotHeight),
      }
      host.patch(conversation.id, shown.id, {
        localCustomData: JSON.stringify({ bvVideoMessageMeta: meta }),
        fileName: meta.fileName || local.fileName,
        fileSize: meta.fileSize,
        videoSecond: meta.durationSeconds,
        videoSnapshotUrl: meta.snapshotUrl,
        videoSnapshotWidth: meta.snapshotWidth || meta.videoWidth,
        videoSnapshotHeight: meta.snapshotHeight || meta.videoHeight,
        ...(meta.videoUrl ? { videoUrl: meta.videoUrl } : {}),
      })
      const sent = await deps.ops().sendVideoMessage({
        ...target(conversation),
        asset,
        ...(reply.cloudCustomData ? { cloudCustomData: reply.cloudCustomData } : {}),
        onCreated: (message) => {
          shown.take(message)
          void followUpVideo(conversation.id, shown.id)
        },
      })
      shown.take(sent)
      void followUpVideo(conversation.id, shown.id)
    } catch (error) {
      shown.fail(error, '发送视频失败')
    }
  }

  /** Asks a picker for what to send; a picker that fails is shown as the send's failure and picks nothing. */
  async function pick<T>(picker: () => Promise<T | null>, failure: string): Promise<T | null> {
    try {
      return await picker()
    } catch (error) {
      notify.error(errorText(error, failure))
      return null
    }
  }

  async function openImage(): Promise<void> {
    const conversation = host.conversation()
    if (!conversation) return
    const source = await pick(() => media.pickImageMessageSource(), '发送图片失败')
    if (source) await sendImageSource(conversation, source)
  }

  async function openVideo(): Promise<void> {
    const conversation = host.conversation()
    if (!conversation) return
    const source = await pick(() => media.pickVideoMessageSource(), '发送视频失败')
    if (!source) return
    if (!media.isVideoMessageFile(source.file)) {
      notify.info('该格式手机上无法直接播放，已按文件发送')
      await sendFileSource(conversation, { file: source.file, sourcePath: source.sourcePath, inputElement: null, dispose: () => {} })
      return
    }
    await sendVideoFile(conversation, source)
  }

  async function openFile(): Promise<void> {
    const conversation = host.conversation()
    if (!conversation) return
    const source = await pick(() => media.pickFileMessageSource(), '发送文件失败')
    if (source) await sendFileSource(conversation, source)
  }

  async function sendAttachments(payload: AttachmentPayload): Promise<void> {
    const conversation = host.conversation()
    if (!conversation) return
    if (payload.text) await sendText(payload.text)
    let index = 0
    for (const attachment of payload.attachments ?? []) {
      // Each send shows its own failure; the batch always goes on with the next one.
      if (attachment.kind === 'image') await sendImageSource(conversation, media.imageSourceFromFile(attachment.file, index))
      else if (attachment.kind === 'video') await sendVideoFile(conversation, { file: attachment.file, sourcePath: '' })
      else await sendFileSource(conversation, { file: attachment.file, sourcePath: '', inputElement: null, dispose: () => {} })
      index += 1
    }
  }

  async function retry(message: ChatMessage): Promise<void> {
    const id = message?.messageID
    if (!id || retrying.has(id)) return
    const conversationId = message.conversationID
    retrying.add(id)
    host.patch(conversationId, id, { status: 'unSend' })
    try {
      const sent = await deps.ops().resendMessage(message)
      host.replace(conversationId, id, sent)
      pendingGiftDeliveries.forgetByFailedMessage(id)
    } catch (error) {
      host.patch(conversationId, id, { status: 'fail' })
      notify.error(errorText(error, '发送失败'))
    } finally {
      retrying.delete(id)
    }
  }

  function typingStatusChange(status: { conversationId: string; userId: string; isTyping: boolean }): void {
    if (!status?.conversationId || !status.userId) return
    void deps
      .ops()
      .sendTypingStatusMessage({ conversationID: status.conversationId, userID: status.userId, isTyping: status.isTyping })
      .catch(() => {})
  }

  const openGift = createGiftSend(deps)

  return { sendText, sendSticker, openImage, openVideo, openFile, sendAttachments, retry, typingStatusChange, openGift, sendVoice }
}

export type SendPipeline = ReturnType<typeof createSendPipeline>
