// The context menu of the message column: a message's menu (its entries follow the message and what
// the user may do in the conversation) or a sender avatar's menu, placed inside the column, and where
// each chosen entry goes.
import { computed, onBeforeUnmount, onMounted, reactive, type Ref } from 'vue'
import type { ChatMessage } from '@/im'
import { type GroupMemberState, type MenuSection, buildAvatarMenuSections, buildMessageMenuSections, hasMessageContextMenu, muteTargetOf, placeMenu } from '../messageMenu'

/** What the menu reads of the list's props. */
export interface MessageListMenuProps {
  readonly canTranslateMessages?: boolean
  readonly canVoiceToText?: boolean
  readonly allowAdminActions?: boolean
  readonly groupMemberStates: Record<string, GroupMemberState>
  readonly canMentionMembers?: boolean
  readonly canOpenProfile?: boolean
}

export interface MessageListMenuOptions {
  kind: Readonly<Ref<'c2c' | 'group'>>
  /** The column the menu is placed inside; the window while it has no size. */
  rootEl: Readonly<Ref<HTMLElement | null>>
  onMentionUser: (payload: { userId: string; label: string }) => void
  onOpenProfile: (payload: { userId: string; anchorEl: HTMLElement; preferredPlacement: 'left' | 'right' }) => void
  onMessageAction: (payload: { action: string; message: ChatMessage; conversationKind: 'c2c' | 'group' }) => void
}

export function useMessageListMenu(props: MessageListMenuProps, options: MessageListMenuOptions) {
  const { kind, rootEl } = options
  const menu = reactive({ visible: false, left: 0, top: 0, sections: [] as MenuSection[], message: null as ChatMessage | null, userId: '', label: '', anchorEl: null as HTMLElement | null })
  const menuStyle = computed(() => ({ left: `${menu.left}px`, top: `${menu.top}px` }))

  function menuArea() {
    const rect = rootEl.value?.getBoundingClientRect()
    if (rect && rect.width > 0) return { left: rect.left, top: rect.top, width: rect.width, height: rect.height }
    return { left: 0, top: 0, width: window.innerWidth, height: window.innerHeight }
  }

  function openMessageMenu(payload: { message: ChatMessage; clientX: number; clientY: number }): void {
    if (!hasMessageContextMenu(payload.message)) return
    const sections = buildMessageMenuSections({
      message: payload.message,
      canTranslateMessages: Boolean(props.canTranslateMessages),
      canVoiceToText: Boolean(props.canVoiceToText),
      muteTarget: muteTargetOf(payload.message, { conversationKind: kind.value, allowAdminActions: Boolean(props.allowAdminActions), groupMemberStates: props.groupMemberStates }),
    })
    if (sections.length === 0) return
    const at = placeMenu(payload.clientX, payload.clientY, sections, menuArea())
    Object.assign(menu, { visible: true, left: at.left, top: at.top, sections, message: payload.message, userId: '', anchorEl: null })
  }

  function openAvatarMenu(payload: { userId: string; label: string; anchorEl: HTMLElement | null; clientX: number; clientY: number }): void {
    const sections = buildAvatarMenuSections({ canMention: Boolean(props.canMentionMembers), canOpenProfile: Boolean(props.canOpenProfile) })
    if (sections.length === 0) return
    const at = placeMenu(payload.clientX, payload.clientY, sections, menuArea())
    Object.assign(menu, { visible: true, left: at.left, top: at.top, sections, message: null, userId: payload.userId, label: payload.label, anchorEl: payload.anchorEl })
  }

  function closeMenu(): void {
    if (menu.visible) menu.visible = false
  }

  function onMenuAction(action: string): void {
    const { message, userId, label, anchorEl } = menu
    closeMenu()
    if (action === 'mentionUser') options.onMentionUser({ userId, label })
    else if (action === 'viewProfile') {
      if (anchorEl?.isConnected) options.onOpenProfile({ userId, anchorEl, preferredPlacement: 'right' })
    } else if (message) options.onMessageAction({ action, message, conversationKind: kind.value })
  }

  onMounted(() => window.addEventListener('resize', closeMenu))
  onBeforeUnmount(() => window.removeEventListener('resize', closeMenu))

  return { menu, menuStyle, openMessageMenu, openAvatarMenu, closeMenu, onMenuAction }
}
