// The gift dialogs and the reward player, which the root view loads beside the main window's first paint.
// A module of their own: the first load that takes these loaders brings no other wallet view's preload list.
export const loadGiftPickerDialog = () => import('./gifts/GiftPickerDialog.vue')
export const loadGiftReceiverDialog = () => import('./gifts/GiftReceiverDialog.vue')
export const loadRewardAnimationHost = () => import('./gifts/RewardAnimationHost.vue')
