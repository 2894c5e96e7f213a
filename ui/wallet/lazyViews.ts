// The wallet's views that load when first shown. They sit apart from the area's face, so that taking
// one of these loaders through the face does not bring the rest of the face with it.
export const loadFundPasswordSetupDialog = () => import('./components/FundPasswordSetupDialog.vue')
export const loadWalletIncomePanel = () => import('./components/WalletIncomePanel.vue')
export const loadWalletRechargeDialog = () => import('./components/WalletRechargeDialog.vue')
export const loadWalletSetupFlow = () => import('./components/WalletSetupFlow.vue')
