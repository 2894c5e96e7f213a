// Which bubble draws each display kind of a message, and which of the drawing inputs it takes: the
// message view and the merged-forward history draw through this one table.
import type { Component } from 'vue'
import type { ChatMessage } from '@/im'
import type { ReplyReference } from '../replyReference'
import AudioMessageBubble from './AudioMessageBubble.vue'
import BusinessCardBubble from './BusinessCardBubble.vue'
import CustomFallbackBubble from './CustomFallbackBubble.vue'
import FileMessageBubble from './FileMessageBubble.vue'
import ImageMessageBubble from './ImageMessageBubble.vue'
import MiniProgramMessageBubble from './MiniProgramMessageBubble.vue'
import RelayMessageBubble from './RelayMessageBubble.vue'
import StickerMessageBubble from './StickerMessageBubble.vue'
import SystemMessageBubble from './SystemMessageBubble.vue'
import TextMessageBubble from './TextMessageBubble.vue'
import UserCardMessageBubble from './UserCardMessageBubble.vue'
import VideoMessageBubble from './VideoMessageBubble.vue'
import WalletAppGuideBubble from './WalletAppGuideBubble.vue'

/** What a place that draws bubbles knows; each bubble takes the part it declares. */
export interface BubbleInputs {
  conversationKind: 'c2c' | 'group'
  showReadStatus?: boolean
  showSenderName?: boolean
  searchKeyword?: string
  resolvedStickerUrls?: Record<string, string>
  /** The quote drawn inside a media bubble, and the quoted message when it is loaded. */
  replyPreview?: ReplyReference | null
  replyTargetMessage?: ChatMessage | null
  onOpenProfile?: (payload: never) => void
}

type Input = keyof BubbleInputs

const STATE: Input[] = ['conversationKind', 'showReadStatus']
const MEDIA: Input[] = [...STATE, 'replyPreview', 'replyTargetMessage']

const BUBBLES: Record<string, { component: Component; takes: Input[] }> = {
  system: { component: SystemMessageBubble, takes: [] },
  text: { component: TextMessageBubble, takes: [...STATE, 'showSenderName', 'searchKeyword'] },
  image: { component: ImageMessageBubble, takes: MEDIA },
  file: { component: FileMessageBubble, takes: [...MEDIA, 'showSenderName'] },
  sticker: { component: StickerMessageBubble, takes: ['resolvedStickerUrls'] },
  video: { component: VideoMessageBubble, takes: MEDIA },
  audio: { component: AudioMessageBubble, takes: MEDIA },
  'user-card': { component: UserCardMessageBubble, takes: [...STATE, 'showSenderName', 'onOpenProfile'] },
  'mini-program': { component: MiniProgramMessageBubble, takes: [...STATE, 'showSenderName'] },
  'business-card': { component: BusinessCardBubble, takes: STATE },
  relay: { component: RelayMessageBubble, takes: [...STATE, 'resolvedStickerUrls', 'onOpenProfile'] },
  'wallet-app-guide': { component: WalletAppGuideBubble, takes: [...STATE, 'showSenderName'] },
}

const FALLBACK = { component: CustomFallbackBubble as Component, takes: [] as Input[] }

/** The bubble of a display kind and the props to give it: the message and the inputs it takes. */
export function bubbleFor(kind: string, message: ChatMessage, inputs: BubbleInputs): { component: Component; props: Record<string, unknown> } {
  const bubble = BUBBLES[kind] ?? FALLBACK
  const props: Record<string, unknown> = { message }
  for (const input of bubble.takes) props[input] = inputs[input]
  return { component: bubble.component, props }
}
