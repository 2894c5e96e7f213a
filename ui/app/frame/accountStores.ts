// The per-account stores that load with the home view register their resets here (see accountResets.ts).
// Imported once by the home view. Stores that load later with their area, such as the chat writing state
// that comes with the chats tab, register their own when they load.
import { resetCommunityUnreadState } from '@/community'
import { resetContactsSession, resetGroupCreatePermission } from '@/contacts'
import { appFeatureEntitlementService } from '@/core/services/appFeatureEntitlementService'
import { providerIdentityStore, serviceTagStore } from '@/market'
import { staffCapabilitiesStore } from '@/orders'
import { groupKinds, imService, desktopMessageAttentionService } from '@/im'
import { youthModeStore } from '@/core/youth/youthModeStore'
import { quickPhraseStore, resetAttentionHoldBack, resetShareToChat, resetStatusState } from '@/chat'
import { registerAccountReset } from '@/core/accountResets'
import { connectHomeChatOperations } from './chatOperations'
import { resetPlatformNoticeStore } from '@/core/notices/platformNoticeStore'

registerAccountReset('staffCapabilities', 'roles', () => staffCapabilitiesStore.reset())
registerAccountReset('providerIdentity', 'roles', () => providerIdentityStore.reset())
registerAccountReset('onlineStatuses', 'full', resetStatusState)
registerAccountReset('serviceTags', 'full', () => serviceTagStore.clear())
registerAccountReset('groupCreatePermission', 'leave', resetGroupCreatePermission)
registerAccountReset('communityUnread', 'leave', resetCommunityUnreadState)
registerAccountReset('featureEntitlementsClosed', 'leave', () => appFeatureEntitlementService.resetClosed())
registerAccountReset('groupKinds', 'leave', () => groupKinds.reset())
registerAccountReset('readReceipts', 'leave', () => imService.clearReadReceiptState())

registerAccountReset('youthMode', 'leave', () => youthModeStore.reset())
registerAccountReset('shareToChat', 'full', resetShareToChat)
registerAccountReset('quickPhrases', 'full', () => quickPhraseStore.reset())
registerAccountReset('contacts', 'full', resetContactsSession)
registerAccountReset('platformNotices', 'leave', resetPlatformNoticeStore)
registerAccountReset('attentionHoldBack', 'leave', resetAttentionHoldBack)
registerAccountReset('windowsAttention', 'leave', () => desktopMessageAttentionService.clearWindowsAttention())

connectHomeChatOperations()
