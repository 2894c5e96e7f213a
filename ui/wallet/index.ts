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
// Paying an order: its channels and their logos, the pay code and its picture, the waits and their errors.
export {
  DEFAULT_WAIT_TIMEOUT_MS,
  PAY_PLATFORM,
  PAY_POLL_INTERVAL_MS,
  PAY_WAIT_TIMEOUT_MS,
  RECOMMENDED_PAY_CHANNEL,
  abortError,
  isFramablePayPage,
  isPaymentWaitTimeout,
  orderPayChannels,
  payChannelHint,
  paymentWaitTimeoutError,
} from './payOrder'
export { renderPayQr } from './qrImage'
export { default as PayChannelLogo } from './components/PayChannelLogo.vue'
export { default as PayCodeView } from './components/PayCodeView.vue'
// The wallet's pieces other views show: its dialog frame, the bean icon, the balance log and the membership page.
export { default as WalletDialog } from './components/WalletDialog.vue'
export { default as BeanIcon } from './components/BeanIcon.vue'
export { default as WalletBalanceLogs } from './components/WalletBalanceLogs.vue'
export { default as MemberHostView } from './views/MemberHostView.vue'
export { mapWalletStatus } from './walletModel'
export { resetMembershipCache } from './membership'
export type { MemberConfig, ProviderAllowance, ProviderEntitlementView } from './membership'
// The gift offered after an order's review.
export { openOrderReviewGift } from './gifts/orderReviewGift'
// The fund password setup, the income panel, the recharge dialog and the wallet's setup flow, loaded when first shown.
export { loadFundPasswordSetupDialog, loadWalletIncomePanel, loadWalletRechargeDialog, loadWalletSetupFlow } from './lazyViews'
// Business cards and group notices inside chat messages, and the gifts sent and received in a chat.
export {
  GROUP_DISMISSED_EVENT,
  ORDER_PROGRESS_STEPS,
  orderProgressStatusLabel,
  orderProgressStep,
  orderProgressTone,
  parseBrenvoBusinessCard,
  parseGroupNotice,
  shortOrderNo,
} from './businessCard'
export type { BusinessCard, MomentCard, OrderQuoteCard, OrderSplitCard } from './businessCard'
export { playReward, rewardVisualFromGiftCard } from './gifts/rewardQueue'
export { chatGifts } from './gifts/chatGifts'
export { incomingGiftVisuals } from './gifts/incomingGifts'
// The wallet rows of the account security page, and the fund password setup it opens.
export { isWalletActive, kycStateLabel, walletNeedsSetup } from './walletModel'
export { default as FundPasswordSetupDialog } from './components/FundPasswordSetupDialog.vue'
// The gift effects of orders: the inbox the home attaches and its refresh.
export { attachOrderGiftEffectInbox, refreshOrderGiftEffects } from './gifts/orderGiftInbox'
// The gift session of the signed-in account, and the preview line of a business card or group notice.
export { resetGiftSession } from './gifts/giftSession'
export { businessPreviewText } from './businessCard'
// The gift dialogs and the reward player the root view loads beside the first paint.
export { loadGiftPickerDialog, loadGiftReceiverDialog, loadRewardAnimationHost } from './giftViews'
