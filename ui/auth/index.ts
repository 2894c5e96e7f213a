// The sign-in area's public face for the layers above it.
// The signed-in user's own record, and the phone number it holds.
export { readCachedUserInfo, refreshCachedUserInfo } from './session'
export { phoneFromUserInfo } from './securityHelpers'
// The signed-in account's updates: the refresh and its broadcast, the balance after a payment, the account calls.
export { emitUserProfileUpdated, refreshUserInfoCacheAndBroadcast, syncBalanceAfterPayment } from './session'
export { authRepository } from './authRepository'
// Account security: its calls, the dialog frame and code row the security dialogs share, and their helpers.
export { accountSecurityRepository } from './accountSecurityRepository'
export { codeButtonText, maskPhoneForCode, useCountdown } from './securityHelpers'
export { default as SecurityCodeRow } from './components/SecurityCodeRow.vue'
export { default as SecurityDialog } from './components/SecurityDialog.vue'
export { isFundPasswordSet, maskPhoneOrUnbound, securityLevel, securitySuggestion } from './securityHelpers'
export type { SecurityCheck } from './securityHelpers'
export type { UserRecord } from './accountSecurityRepository'
// The dialogs that change the phone, the login password or cancel the account; the last also loaded when first shown.
export { default as ChangePhoneDialog } from './components/ChangePhoneDialog.vue'
export { default as LoginPasswordDialog } from './components/LoginPasswordDialog.vue'
export { default as CancelAccountDialog } from './components/CancelAccountDialog.vue'
export { loadCancelAccountDialog } from './lazyViews'
// The sign-in and password-recovery views the root view shows, the sign-in grants and the sign-in page's records.
export { default as LoginView } from './views/LoginView.vue'
export { default as ForgotPasswordView } from './views/ForgotPasswordView.vue'
export { GRANT_EMAIL, GRANT_PASSWORD, GRANT_SCAN } from './authRepository'
export type { CaptchaImage, RegisterConfig } from './authRepository'
