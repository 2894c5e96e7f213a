// The wallet's public face for the areas above it.
// The wallet's state, its identity rules and the calls that read and change it.
export {
  KYC_TONE_COLORS,
  canSubmitKyc,
  isValidIdCardNumber,
  isValidRealName,
  kycDescriptionText,
  kycStateText,
  kycStateTone,
  walletEntryTarget,
} from './walletModel'
export type { WalletStatus } from './walletModel'
export { EMPTY_INCOME_SUMMARY } from './incomeModel'
export type { IncomeSummary } from './incomeModel'
export { walletRepository } from './walletRepository'
// Membership tiers and plans, and the bean amount display.
export { membershipService } from './membership'
export { default as BeanAmount } from './components/BeanAmount.vue'
