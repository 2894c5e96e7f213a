// The writing half of the chats tab: the open conversation's composer text and draft, the reply target,
// the group profile behind the send lock, and the send pipeline, message actions and conversation
// actions wired to the chat state. The views only report what the user wants.
import { computed, reactive, ref, shallowRef, watch } from 'vue'
import { appBootstrapConfigService } from '@/core/services/appBootstrapConfigService'
import { appFeatureEntitlementService, FeatureCode } from '@/core/services/appFeatureEntitlementService'
import { translationLanguageSetting } from '@/settings'
import { toast } from '@/core/toast'
import { workbenchDialogRequest } from '@/core/workbenchDialog'
import { avatarOfUserInfo, displayNameOfUserInfo, readCachedUserInfo } from '@/core/userRecord'
import { messageFavoriteRepository } from './messageFavoriteRepository'
import { followRepository, groupRepository, relationStore } from '@/contacts'
import {
  imService,
  createTrackedObjectUrl,
  imageSourceFromFile,
  isVideoMessageFile,
  pickFileMessageSource,
  pickImageMessageSource,
  pickVideoMessageSource,
  prepareFileMessageAsset,
  prepareImageMessageAsset,
  prepareVideoMessageAsset,
  type ChatMessage,
  type GroupProfile,
} from '@/im'
import { registerAccountReset } from '@/core/accountResets'
import { muteConversation } from './muteOperation'
import { providerIdentityStore } from '@/market'
import { awaitingQuoteStore, notifyOrderQuotesChanged, orderQuoteRepository, staffCapabilitiesStore } from '@/orders'
import { createConsultationFlows } from './consultationFlows'
import { createConsultationReception } from './consultationReception'
import { createConversationActions } from './conversationActions'
import { createDangerDialog } from './dangerDialog'
import { draftStore } from './drafts'
import { requestEmojiPack } from './emoji/emojiCenterRequest'
import { emojiRepository } from './emoji/emojiRepository'
import { forbiddenWordService } from './forbiddenWordService'
import { shareToChat } from './forward/shareToChat'
import { groupReadReceiptStore } from './groupReadReceiptStore'
import { wantsReadReceipt } from './readStatus'
import { replyResolver } from './replyReference'
import { createMessageActions, type MessageActionPayload, type MuteTarget } from './messageActions'
import { rememberSentText, revokedTextFor } from './revokedTexts'
import { createSendPipeline } from './sendPipeline'
import type { OpenConversation } from './sendPorts'
import { isGroupManagerRole, sendLockReason } from './sessionRules'
import { chatState, type ChatState } from './state/chatState'
import { emptyEntry } from './state/messageCaches'
import { chatGifts } from '@/wallet'
import { chatMemberStates } from './state/homeConnection'

const notify = { success: toast.success, error: toast.error, info: toast.info, warning: toast.warning }

export function createChatWriting(state: ChatState = chatState) {
  const composerText = ref('')
  const replyTarget = shallowRef<ChatMessage | null>(null)
  const group = reactive({ profile: null as GroupProfile | null, forId: '' })
  const dialog = createDangerDialog()
  // The remark editor of the open one-to-one peer; it cannot be closed while it saves.
  const remarkDialog = reactive({ open: false, initialRemark: '', title: '', saving: false })
  // The duration dialog of the message menu's "禁言" on a group member.
  const muteDialog = reactive({ open: false, target: null as MuteTarget | null, loading: false })
  let saveRemark: ((remark: string) => Promise<boolean>) | null = null

  const openRow = computed(() => state.rows.value.find((row) => row.id === state.view.openId) ?? null)
  const conversation = computed<OpenConversation | null>(() => {
    const id = state.view.openId
    if (!id) return null
    const row = openRow.value
    const kind: 'c2c' | 'group' = row?.kind ?? (/^GROUP/i.test(id) ? 'group' : 'c2c')
    return { id, kind, userId: kind === 'c2c' ? row?.userId || id.replace(/^C2C/i, '') : undefined, title: row?.title || id.replace(/^(C2C|GROUP)/i, '') }
  })
  // Relation facts of the open one-to-one peer (official account, follow, close friend, blocked),
  // read from the relation store once the peer's relation is fresh.
  const peerRelation = shallowRef<{ peer: string; official: boolean; following: boolean; care: boolean; blocked: boolean } | null>(null)
  const isOfficialPeer = (peer: string) => appBootstrapConfigService.isOfficialAccount(peer) || relationStore.isOfficial(peer)
  async function loadPeerRelation(peer: string): Promise<void> {
    await relationStore.refreshStaleRelations([peer]).catch(() => {})
    const relation = relationStore.relationFor(peer)
    if (conversation.value?.userId !== peer) return
    peerRelation.value = { peer, official: isOfficialPeer(peer), following: !!relation?.following, care: !!relation?.care, blocked: !!relation?.blocked }
  }
  const isOfficialAccount = computed(() => {
    const peer = conversation.value?.kind === 'c2c' ? conversation.value.userId ?? '' : ''
    if (!peer) return false
    return appBootstrapConfigService.isOfficialAccount(peer) || (peerRelation.value?.peer === peer && peerRelation.value.official)
  })
  const allowAdminActions = computed(() => conversation.value?.kind === 'group' && isGroupManagerRole(group.profile?.role))
  // Translation needs its master switch and the account's entitlement (canUse checks both).
  const canTranslateMessages = computed(() => appFeatureEntitlementService.canUse(FeatureCode.messageTranslation))
  const lockReason = computed(() =>
    conversation.value
      ? sendLockReason({ kind: conversation.value.kind, isOfficialAccount: isOfficialAccount.value, isBlocked: !!peerRelation.value?.blocked, messages: state.shown.messages, groupProfile: group.profile })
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

  const reception = createConsultationReception({
    isOrderService: () => staffCapabilitiesStore.isOrderService.value,
    isOfficialPeer: (peer) => isOfficialPeer(peer),
    openPeer: () => (conversation.value?.kind === 'c2c' ? conversation.value.userId ?? '' : ''),
    consultWith: (peer) => orderQuoteRepository.consultWith(peer),
    accept: (quote) => orderQuoteRepository.accept(quote),
    removeAwaiting: (peer) => awaitingQuoteStore.remove(peer),
    bumpNoticeRevision: () => {},
    notify,
  })

  // The consultation of the open private chat: its summary strip, its end and the order dialog.
  const consultationConfirm = workbenchDialogRequest()
  const consultation = createConsultationFlows({
    consultation: () => reception.consultation,
    lookup: async () => {
      const peer = conversation.value?.kind === 'c2c' ? conversation.value.userId ?? '' : ''
      return (await reception.lookup(peer)).quote
    },
    forget: () => reception.forget(),
    cancel: (quote) => orderQuoteRepository.cancel(quote),
    isOrderService: () => staffCapabilitiesStore.isOrderService.value,
    isProvider: () => providerIdentityStore.isProvider.value,
    confirm: (options) => consultationConfirm.confirm(options),
    notify: { success: (text) => toast.success(text), warning: (text) => toast.warning(text), error: (text) => toast.error(text) },
    quotesChanged: () => notifyOrderQuotesChanged(),
  })

  // Switching conversations keeps what the user typed: the old text becomes its draft, the new
  // conversation's draft becomes the composer text.
  watch(
    () => state.view.openId,
    (id, previous) => {
      if (previous) draftStore.saveDraft(previous, composerText.value)
      replyTarget.value = null
      remarkDialog.open = false
      group.profile = null
      group.forId = id
      composerText.value = id ? draftStore.draftFor(id, { openId: () => state.view.openId, composerText: () => composerText.value, setComposerText: (text) => (composerText.value = text) }) : ''
      if (id) void forbiddenWordService.ensureFresh()
      if (id && /^GROUP/i.test(id)) void loadGroupProfile(id)
      reception.reset()
      peerRelation.value = null
      if (id && conversation.value?.kind === 'c2c' && conversation.value.userId) {
        void loadPeerRelation(conversation.value.userId)
        void reception.opened(conversation.value.userId)
      }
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
      needReadReceipt: wantsReadReceipt,
      isOfficialConversation: (target) => target.kind === 'c2c' && isOfficialPeer(target.userId ?? ''),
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
    media: {
      pickImageMessageSource,
      pickVideoMessageSource,
      pickFileMessageSource,
      prepareImageMessageAsset,
      prepareVideoMessageAsset,
      prepareFileMessageAsset,
      imageSourceFromFile,
      isVideoMessageFile,
      createTrackedObjectUrl,
    },
    gifts: chatGifts,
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
      // The sender states of the message view take the new mute; open group views read the member list again.
      setMemberMuteTime: (groupId, userId, muteTime) => {
        chatMemberStates.setMuteTime(groupId, userId, muteTime)
        imService.notifyGroupProfileUpdated(groupId)
      },
      openMuteDialog: (target) => Object.assign(muteDialog, { open: true, target, loading: false }),
      closeMuteDialog: () => Object.assign(muteDialog, { open: false, target: null, loading: false }),
      openEmojiPack: (packId) => requestEmojiPack(packId),
      translationAvailable: () => canTranslateMessages.value,
      translationLanguage: () => translationLanguageSetting.resolve(translationLanguageSetting.get()),
      retry: (message) => pipeline.retry(message),
      forward: (message) => shareToChat().openMessage(message),
    },
    ops: () => imService,
    favorites: messageFavoriteRepository,
    emoji: emojiRepository,
    clipboard: () => navigator.clipboard,
    dialog,
    notify,
  })

  const conversationActions = createConversationActions({
    ops: () => imService,
    // The home frame's mute: attention held back, the chat service's remind type, the server's record.
    mute: (target, muted) => muteConversation(target, muted),
    groups: groupRepository,
    follow: followRepository,
    relations: {
      requireRelation: (peer) => relationStore.requireRelation(peer),
      refreshAfterRelationChange: async (peer) => {
        await relationStore.refreshAfterRelationChange(peer)
        if (conversation.value?.userId === peer) await loadPeerRelation(peer)
      },
      isFollowing: (peer) => !!relationStore.relationFor(peer)?.following,
      friendRemark: (peer) => relationStore.relationFor(peer)?.remark ?? '',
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
    openRemarkDialog: (request) => {
      saveRemark = request.save
      Object.assign(remarkDialog, { open: true, initialRemark: request.initialRemark, title: request.title, saving: false })
    },
    dialog,
    notify,
  })

  async function confirmRemark(remark: string): Promise<void> {
    const save = saveRemark
    if (!remarkDialog.open || remarkDialog.saving || !save) return
    remarkDialog.saving = true
    try {
      if (await save(remark)) remarkDialog.open = false
    } finally {
      remarkDialog.saving = false
    }
  }

  function closeRemark(): void {
    if (!remarkDialog.saving) remarkDialog.open = false
  }

  return {
    composerText,
    replyTarget,
    group,
    dialog,
    remarkDialog,
    confirmRemark,
    closeRemark,
    conversation,
    openRow,
    isOfficialAccount,
    isOfficialPeer,
    peerRelation,
    allowAdminActions,
    canTranslateMessages,
    lockReason,
    drafts: draftStore.drafts,
    self,
    setComposerText,
    saveOpenDraft,
    pipeline,
    performMessageAction: (payload: MessageActionPayload) => messageActions.perform(payload),
    muteDialog,
    closeMuteDialog: () => {
      if (!muteDialog.loading) Object.assign(muteDialog, { open: false, target: null })
    },
    async confirmMute(seconds: number): Promise<void> {
      const target = muteDialog.target
      if (!target || muteDialog.loading) return
      muteDialog.loading = true
      try {
        await messageActions.confirmMute(target, seconds)
      } finally {
        muteDialog.loading = false
      }
    },
    performConversationAction: (payload: { action: string; conversationId: string }) => conversationActions.perform(payload.action, payload.conversationId),
    reception,
    consultation,
    consultationConfirm,
    reloadGroupProfile: () => (state.view.openId && /^GROUP/i.test(state.view.openId) ? loadGroupProfile(state.view.openId) : Promise.resolve()),
  }
}

let shared: ReturnType<typeof createChatWriting> | null = null
let draftsLoaded = false

/** The one writing controller of the main window, made on first use. */
export function chatWriting(): ReturnType<typeof createChatWriting> {
  if (!shared) {
    shared = createChatWriting()
    window.addEventListener('pagehide', () => shared?.saveOpenDraft())
  }
  if (!draftsLoaded) {
    draftsLoaded = true
    draftStore.load()
  }
  return shared
}

/**
 * Leaving an account: the drafts in memory (the stored ones stay with their user), the reply target and
 * composer text, the resolved quotes, the read counts and the forbidden-word list are forgotten.
 */
export function resetChatWriting(): void {
  draftStore.clearMemory()
  draftsLoaded = false
  replyResolver.clear()
  groupReadReceiptStore.clear()
  forbiddenWordService.reset()
  if (shared) {
    shared.replyTarget.value = null
    shared.composerText.value = ''
  }
}

// The writing state comes with the chats tab's chunk; it registers its own reset when that loads.
registerAccountReset('chatWriting', 'full', resetChatWriting)
