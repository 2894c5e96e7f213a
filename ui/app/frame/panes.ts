// The panes and hosts the home frame shows, each loaded as a chunk of its own when it first shows (or
// beside the first paint), so that the frame itself stays small.
import { defineAsyncComponent } from 'vue'
import { loadChatsWorkspace, loadEmojiCenterPane, loadMediaPreviewOverlay, loadShareToChatHost } from '@/chat'
import { loadAnnouncementPopupHost, loadCommunityPane, loadFavoritesView } from '@/community'
import { loadContactsView, loadFriendProfilePane, loadGlobalSearchModal, loadMiniProgramPane } from '@/contacts'
import { loadProviderDeskPane } from '@/desk'
import { loadMastersPane } from '@/market'
import { loadAvatarPickerPopup, loadMePane, loadProfileEditPopup } from '@/me'
import { loadProviderOrderHall, loadWorkbenchPanes } from '@/orders'
import { loadAboutPane, loadSettingsPane } from '@/settings'

// The chats workspace loads when the chats tab first shows.
export const ChatsWorkspace = defineAsyncComponent(loadChatsWorkspace)
// The share picker and the report and ban dialogs load beside the first paint, not in it.
export const ShareToChatHost = defineAsyncComponent(loadShareToChatHost)
export const ReportDialog = defineAsyncComponent(() => import('@/core/components/ReportDialog.vue'))
export const BanDetailDialog = defineAsyncComponent(() => import('@/core/components/BanDetailDialog.vue'))
// The marketplace and the mini programs load with their first use.
export const MastersPane = defineAsyncComponent(loadMastersPane)
export const EmojiCenterPane = defineAsyncComponent(loadEmojiCenterPane)
// The preview overlay carries the video player; it loads beside the first paint, not in it.
export const MediaPreviewOverlay = defineAsyncComponent(loadMediaPreviewOverlay)
export const FavoritesView = defineAsyncComponent(loadFavoritesView)
// The community tab and its search load with their first use.
export const CommunityPane = defineAsyncComponent(loadCommunityPane)
export const GlobalSearchModal = defineAsyncComponent(loadGlobalSearchModal)
export const AnnouncementPopupHost = defineAsyncComponent(loadAnnouncementPopupHost)
export const MiniProgramPane = defineAsyncComponent(loadMiniProgramPane)
// The settings page is its own chunk: most sessions never open it.
export const SettingsPane = defineAsyncComponent(loadSettingsPane)
export const AboutPane = defineAsyncComponent(loadAboutPane)
export const ProfileEditPopup = defineAsyncComponent(loadProfileEditPopup)
export const AvatarPickerPopup = defineAsyncComponent(loadAvatarPickerPopup)
// The contacts tab and the profile card load with their first use.
export const ContactsView = defineAsyncComponent(loadContactsView)
export const FriendProfilePane = defineAsyncComponent(loadFriendProfilePane)
// The Me pages are one chunk, loaded when the "me" tab first shows; the rail and its store are not.
export const MePane = defineAsyncComponent(loadMePane)
// The provider desk and the way to become a provider are one chunk, loaded with their first use.
export const ProviderDeskPane = defineAsyncComponent(loadProviderDeskPane)
// The order hall loads when a provider first opens it.
export const ProviderOrderHall = defineAsyncComponent(loadProviderOrderHall)
export const OrderWorkbenchPane = defineAsyncComponent(() => loadWorkbenchPanes().then((panes) => panes.OrderWorkbenchPane))
export const HrWorkbenchPane = defineAsyncComponent(() => loadWorkbenchPanes().then((panes) => panes.HrWorkbenchPane))
