// Changes to sent messages: resend, revoke (also by an administrator), edit, delete, forward, the
// contents of a merged forward, translation and voice to text.

import type { ChatMessage } from '../records'
import type { ImHost } from './host'
import type { SendTarget } from './types'

export class ChangeOps {
  constructor(private readonly host: ImHost) {}

  async resendMessage(message: ChatMessage): Promise<ChatMessage> {
    void message
    throw new Error('重发消息失败')
  }
  async revokeChatMessage(message: ChatMessage, options: { adminRevoked?: boolean } = {}): Promise<ChatMessage | null> {
    void message
    void options
    throw new Error('撤回消息失败')
  }
  async modifyTextMessage(message: ChatMessage, text: string): Promise<ChatMessage> {
    void message
    void text
    throw new Error('编辑消息失败')
  }
  async deleteChatMessages(messages: ChatMessage[]): Promise<void> {
    void messages
    throw new Error('删除消息失败')
  }
  async forwardChatMessage(message: ChatMessage, target: SendTarget, options: { onCreated?: (m: ChatMessage) => void } = {}): Promise<ChatMessage> {
    void message
    void target
    void options
    throw new Error('转发消息失败')
  }
  async downloadMergedChatMessages(message: ChatMessage): Promise<ChatMessage[]> {
    void message
    throw new Error('加载聊天记录失败')
  }
  async translateText(text: string, targetLanguage = 'zh'): Promise<string> {
    void text
    void targetLanguage
    throw new Error('该消息内容不支持翻译')
  }
  async convertVoiceToText(message: ChatMessage, language = 'zh'): Promise<string> {
    void message
    void language
    void this.host
    throw new Error('该消息不支持语音转文字')
  }
}
