// The writing half of the chats tab: the open conversation's composer text and draft, the reply target,
// the group profile behind the send lock, and the send pipeline, message actions and conversation
// actions wired to the chat state. The views only report what the user wants.
import { computed, reactive, ref, shallowRef, watch } from 'vue'
import { appBootstrapConfigService } from '@/core/services/appBootstrapConfigService'
import { StorageKeys, storage } from '@/core/storage'
import { toast } from '@/core/toast'
import { avatarOfUserInfo, displayNameOfUserInfo, readCachedUserInfo } from '@/core/userRecord'
import { favoriteRepository } from '@/community/favoriteRepository'
import { groupRepository } from '@/contacts/groupRepository'
import { imService } from '@/im'
import { groupKinds } from '@/im/groupKinds'
import * as mediaSources from '@/im/mediaSources'
import { createTrackedObjectUrl } from '@/im/objectUrls'
import type { ChatMessage, GroupProfile } from '@/im/records'
import { createConversationActions } from './conversationActions'
import { createDangerDialog } from './dangerDialog'
import { draftStore } from './drafts'
import { emojiRepository } from './emoji/emojiRepository'
import { forbiddenWordService } from './forbiddenWordService'
import { createMessageActions, type MessageActionPayload } from './messageActions'
import { rememberSentText, revokedTextFor } from './revokedTexts'
import { createSendPipeline, type OpenConversation } from './sendPipeline'
import { isGroupManagerRole, sendLockReason } from './sessionRules'
import { chatState, type ChatState } from './state/chatState'
import { emptyEntry } from './state/messageCaches'

const notify = { success: toast.success, error: toast.error, info: toast.info, warning: toast.warning }

function unsupported(): Promise<never> {
  return Promise.reject(new Error('操作失败'))
}

export function createChatWriting(state: ChatState = chatState) {
  const composerText = ref('')
  const replyTarget = shallowRef<ChatMessage | null>(null)
  const group = reactive({ profile: null as GroupProfile | null, forId: '' })
  const dialog = createDangerDialog()

  const openRow = computed(() => state.rows.value.find((row) => row.id === state.view.openId) ?? null)
  const conversation = computed<OpenConversation | null>(() => {
    const id = state.view.openId
    if (!id) return null
    const row = openRow.value
    const kind: 'c2c' | 'group' = row?.kind ?? (/^GROUP/i.test(id) ? 'group' : 'c2c')
    return { id, kind, userId: kind === 'c2c' ? row?.userId || id.replace(/^C2C/i, '') : undefined, title: row?.title || id.replace(/^(C2C|GROUP)/i, '') }
  })
  const isOfficialAccount = computed(() => conversation.value?.kind === 'c2c' && appBootstrapConfigService.isOfficialAccount(conversation.value.userId ?? ''))
  const allowAdminActions = computed(() => conversation.value?.kind === 'group' && isGroupManagerRole(group.profile?.role))
  const lockReason = computed(() =>
    conversation.value
      ? sendLockReason({ kind: conversation.value.kind, isOfficialAccount: isOfficialAccount.value, isBlocked: false, messages: state.shown.messages, groupProfile: group.profile })
      : '',
  )

  const self = () => {
    const user = readCachedUserInfo()
    return { name: displayNameOfUserInfo(user), avatar: avatarOfUserInfo(user) }
  }

  async function loadGroupProfile(id: string): Promise<void> {
    const groupId = id.replace(/^GROUP/i, '')
    const profile = await imService.getGroupProfile(groupId).catch(() => null)
    if (state.view.openId === id) group.profile = profile
  }

  // Switching conversations keeps what the user typed: the old text becomes its draft, the new
  // conversation's draft becomes the composer text.
  watch(
    () => state.view.openId,
    (id, previous) => {
      if (previous) draftStore.saveDraft(previous, composerText.value)
      replyTarget.value = null
      group.profile = null
      group.forId = id
      composerText.value = id ? draftStore.draftFor(id, { openId: () => state.view.openId, composerText: () => composerText.value, setComposerText: (text) => (composerText.value = text) }) : ''
      if (id) void forbiddenWordService.ensureFresh()
      if (id && /^GROUP/i.test(id)) void loadGroupProfile(id)
    },
  )

  watch(
    () => state.rows.value,
    (rows) => draftStore.adoptRows(rows, state.view.openId),
  )

  function setComposerText(text: string): void {
    composerText.value = text
    const id = state.view.openId
    if (id && !text.trim() && draftStore.drafts.has(id)) draftStore.saveDraft(id, '')
  }

  function saveOpenDraft(): void {
    if (state.view.openId) draftStore.saveDraft(state.view.openId, composerText.value)
  }

  const pipeline = createSendPipeline({
    host: {
      conversation: () => conversation.value,
      selfUserId: () => imService.getLoginUserId(),
      selfName: () => self().name,
      selfAvatar: () => self().avatar,
      allowAdminActions: () => allowAdminActions.value,
      needReadReceipt: (target) => storage.get(StorageKeys.privacyShowReadStatus) !== 'false' && groupKinds.supportsReadReceipt(target),
      isOfficialConversation: (target) => target.kind === 'c2c' && appBootstrapConfigService.isOfficialAccount(target.userId ?? ''),
      replyTarget: () => replyTarget.value,
      setReplyTarget: (message) => (replyTarget.value = message),
      clearComposer: () => setComposerText(''),
      append: (id, message) => state.appendMessage(id, message),
      replace: (id, oldId, message) => {
        const cached = oldId ? state.entryOf(id).messages.some((item) => item.messageID === oldId) : false
        if (cached) state.patchMessage(id, oldId, () => message)
        else state.upsertMessage(id, message)
      },
      patch: (id, messageId, patch) => state.patchMessage(id, messageId, (message) => ({ ...message, ...patch })),
      remove: (id, messageId) => state.removeMessage(id, messageId),
      find: (id, messageId) => state.entryOf(id).messages.find((item) => item.messageID === messageId) ?? null,
    },
    ops: () => imService,
    media: { ...mediaSources, createTrackedObjectUrl },
    // The gift picker comes with the wallet's gifts; until then the gift button stays hidden.
    gifts: null,
    notify,
  })

  const messageActions = createMessageActions({
    host: {
      conversation: () => conversation.value,
      selfName: () => self().name,
      selfAvatar: () => self().avatar,
      setReplyTarget: (message) => (replyTarget.value = message),
      setComposerText,
      patchMessage: (id, messageId, patch) => state.patchMessage(id, messageId, patch),
      removeMessage: (id, messageId) => state.removeMessage(id, messageId),
      refreshListSoon: (ms) => state.scheduleConversationRefresh(ms),
      rememberSentText: (message) => rememberSentText(message),
      revokedTextFor: (message) => revokedTextFor(message),
      allowAdminActions: () => allowAdminActions.value,
      setMemberMuteTime: () => {},
      openMuteDialog: () => {},
      closeMuteDialog: () => {},
      openEmojiPack: () => {},
      translationAvailable: () => false,
      translationLanguage: () => storage.get(StorageKeys.messageTranslationLanguage) || 'zh',
      retry: (message) => pipeline.retry(message),
      forward: () => {},
    },
    ops: () => imService,
    favorites: favoriteRepository,
    emoji: emojiRepository,
    clipboard: () => navigator.clipboard,
    dialog,
    notify,
  })

  const conversationActions = createConversationActions({
    ops: () => imService,
    // The home frame's attention hold-back and the server record come with the notice settings; here
    // only the chat service's remind type changes.
    mute: (target, muted) => imService.setConversationMuted(target, muted),
    groups: groupRepository,
    follow: { follow: unsupported, unfollow: unsupported, setCare: unsupported, updateRemark: unsupported, block: unsupported, unblock: unsupported },
    relations: {
      requireRelation: unsupported,
      refreshAfterRelationChange: async () => {},
      isFollowing: () => false,
      friendRemark: () => '',
    },
    state: {
      rows: () => state.rows.value,
      openId: () => state.view.openId,
      clearEntry: (id) => state.writeEntry(id, { ...emptyEntry(true), initialized: true, sdkSynced: true }),
      dropEntry: (id) => state.dropEntry(id),
      closeOpen: () => void state.openConversation(''),
      refreshList: (ms) => state.scheduleConversationRefresh(ms),
      reloadGroups: () => {},
    },
    openRemarkDialog: () => {},
    dialog,
    notify,
  })

  return {
    composerText,
    replyTarget,
    group,
    dialog,
    conversation,
    openRow,
    isOfficialAccount,
    allowAdminActions,
    lockReason,
    drafts: draftStore.drafts,
    self,
    setComposerText,
    saveOpenDraft,
    pipeline,
    performMessageAction: (payload: MessageActionPayload) => messageActions.perform(payload),
    performConversationAction: (payload: { action: string; conversationId: string }) => conversationActions.perform(payload.action, payload.conversationId),
    reloadGroupProfile: () => (state.view.openId && /^GROUP/i.test(state.view.openId) ? loadGroupProfile(state.view.openId) : Promise.resolve()),
  }
}

let shared: ReturnType<typeof createChatWriting> | null = null

/** The one writing controller of the main window, made on first use. */
export function chatWriting(): ReturnType<typeof createChatWriting> {
  if (!shared) {
    shared = createChatWriting()
    draftStore.load()
    window.addEventListener('pagehide', () => shared?.saveOpenDraft())
  }
  return shared
}
