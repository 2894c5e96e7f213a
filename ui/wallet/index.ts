// The wallet's public face for the areas above it.
// The wallet's state, its identity rules and the calls that read and change it.
export {
  EMPTY_INCOME_SUMMARY,
  KYC_TONE_COLORS,
  canSubmitKyc,
  isValidIdCardNumber,
  isValidRealName,
  kycDescriptionText,
  kycStateText,
  kycStateTone,
  walletEntryTarget,
} from './walletModel'
export type { IncomeSummary, WalletStatus } from './walletModel'
export { walletRepository } from './walletRepository'
