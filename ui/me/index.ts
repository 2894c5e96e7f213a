// The "me" area's public face for the areas above it.
export { default as MinorModeGate } from './youth/components/MinorModeGate.vue'
// Image cropping, the default avatars and the minor-mode guard other areas share.
export { default as ImageCropModal } from './components/ImageCropModal.vue'
export const loadImageCropModal = () => import('./components/ImageCropModal.vue')
export { defaultAvatarRepository } from './profile/defaultAvatarRepository'
export type { DefaultAvatar } from './profile/defaultAvatarRepository'
export { youthModeGuard } from './youth/youthModeGuard'
// The profile editing and avatar picking popups, loaded when their windows open.
export const loadProfileEditPopup = () => import('./profile/ProfileEditPopup.vue')
export const loadAvatarPickerPopup = () => import('./profile/AvatarPickerPopup.vue')
// Minor mode's state.
export { youthModeStore } from './youth/youthModeStore'
