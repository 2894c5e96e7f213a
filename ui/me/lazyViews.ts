// The me area's views that load when first shown. They sit apart from the area's face, so that taking
// one of these loaders through the face does not bring the rest of the face with it.
export const loadMePane = () => import('./MePane.vue')
export const loadProfileEditPopup = () => import('./profile/ProfileEditPopup.vue')
export const loadAvatarPickerPopup = () => import('./profile/AvatarPickerPopup.vue')
export const loadImageCropModal = () => import('./components/ImageCropModal.vue')
export const loadMeMemberView = () => import('./views/MeMemberView.vue')
export const loadMeWalletView = () => import('./views/MeWalletView.vue')
export const loadMeKycView = () => import('./views/MeKycView.vue')
