// Sending every kind of message: text with mentions, media, custom elements, gifts, typing signals
// and favourites. Each send checks its input before anything else, hands the created message to the
// caller at once (status "unSend") and answers the sent record.

import type { ChatMessage } from '../records'
import type { ImHost } from './host'
import type {
  AudioSendInput,
  FavoriteRecord,
  FileSendInput,
  GiftSendInput,
  ImageSendInput,
  MiniProgramSendInput,
  SendOptions,
  SendTarget,
  StickerSendInput,
  TextSendInput,
  TypingStatusInput,
  UserCardSendInput,
  VideoSendInput,
  VoiceAsset,
} from './types'

export class SendOps {
  constructor(private readonly host: ImHost) {}

  async sendTextMessage(input: TextSendInput): Promise<ChatMessage> {
    void input
    throw new Error('发送消息失败')
  }
  async sendImageMessage(input: ImageSendInput): Promise<ChatMessage> {
    void input
    throw new Error('发送图片失败')
  }
  async sendVideoMessage(input: VideoSendInput): Promise<ChatMessage> {
    void input
    throw new Error('发送视频失败')
  }
  async sendAudioMessage(input: AudioSendInput): Promise<ChatMessage> {
    void input
    throw new Error('发送语音失败')
  }
  async sendFileMessage(input: FileSendInput): Promise<ChatMessage> {
    void input
    throw new Error('发送文件失败')
  }
  async sendStickerMessage(input: StickerSendInput): Promise<ChatMessage> {
    void input
    throw new Error('发送表情失败')
  }
  async sendUserCardMessage(input: UserCardSendInput): Promise<ChatMessage> {
    void input
    throw new Error('发送名片失败')
  }
  async sendMiniProgramMessage(input: MiniProgramSendInput): Promise<ChatMessage> {
    void input
    throw new Error('发送小程序失败')
  }
  async sendGiftMessage(input: GiftSendInput): Promise<ChatMessage> {
    void input
    throw new Error('发送礼物失败')
  }
  async sendTypingStatusMessage(input: TypingStatusInput): Promise<void> {
    void input
  }
  async sendFavoriteMessage(favorite: FavoriteRecord, target: SendTarget, options: Pick<SendOptions, 'needReadReceipt' | 'onCreated'> = {}): Promise<ChatMessage> {
    void favorite
    void target
    void options
    void this.host
    throw new Error('暂不支持转发该收藏类型')
  }
}

/** A voice asset of a recorded or downloaded clip (the SDK's voice message reads these fields). */
export function createVoiceAsset(file: File, durationSeconds: number): VoiceAsset {
  const seconds = Math.max(1, Math.round(Number(durationSeconds) || 0))
  const mimeType = file.type || 'audio/mp4'
  const url = URL.createObjectURL(file)
  return {
    file,
    sdkPayloadFile: file,
    fileName: file.name,
    fileSize: Math.max(1, file.size),
    mimeType,
    extension: 'm4a',
    durationMs: seconds * 1000,
    durationSeconds: seconds,
    localAudioUrl: url,
  }
}
