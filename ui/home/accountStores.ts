// Every per-account store registers its reset here (see accountResets.ts). Imported once by the home
// view; later areas add their stores to this list.
import { resetCommunityUnreadState } from '@/community/communityRepository'
import { appFeatureEntitlementService } from '@/core/services/appFeatureEntitlementService'
import { providerIdentityStore } from '@/market/providerIdentityStore'
import { serviceTagStore } from '@/market/serviceTagStore'
import { staffCapabilitiesStore } from '@/orders/staffCapabilitiesStore'
import { registerAccountReset } from './accountResets'
import { resetGroupCreatePermission } from './groupCreatePermission'
import { resetStatusState } from './statusRefresh'

registerAccountReset('staffCapabilities', 'roles', () => staffCapabilitiesStore.reset())
registerAccountReset('providerIdentity', 'roles', () => providerIdentityStore.reset())
registerAccountReset('onlineStatuses', 'full', resetStatusState)
registerAccountReset('serviceTags', 'full', () => serviceTagStore.clear())
registerAccountReset('groupCreatePermission', 'leave', resetGroupCreatePermission)
registerAccountReset('communityUnread', 'leave', resetCommunityUnreadState)
registerAccountReset('featureEntitlementsClosed', 'leave', () => appFeatureEntitlementService.resetClosed())
