// The "me" area's public face for the areas above it.
export { default as MinorModeGate } from './youth/components/MinorModeGate.vue'
// Image cropping and the default avatars other areas share.
export { default as ImageCropModal } from './components/ImageCropModal.vue'
export { defaultAvatarRepository } from './profile/defaultAvatarRepository'
export type { DefaultAvatar } from './profile/defaultAvatarRepository'
// The me pages, the profile editing and avatar picking popups and the image cropper, loaded when first shown.
export { loadAvatarPickerPopup, loadImageCropModal, loadMePane, loadProfileEditPopup } from './lazyViews'
// The member, wallet and real-name pages, which the provider desk shows too, loaded when first shown.
export { loadMeKycView, loadMeMemberView, loadMeWalletView } from './lazyViews'
// The side rail of the me tab, its sections and minor mode's host.
export { default as MeSideRail } from './components/MeSideRail.vue'
export { default as MinorModeHost } from './youth/components/MinorModeHost.vue'
export { meHubStore } from './meHubStore'
// The Me page's views that other areas draw, which the app registers.
export { meSectionView, registerMeSectionViews } from './meSectionViews'
export type { MeSection } from './meHubStore'
