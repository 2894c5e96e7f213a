// Stacking levels of the shared layers, lowest first. Toasts sit above everything.
export const Z_LAYER = Object.freeze({
  splash: 999,
  reloginMask: 1200,
  youthModePage: 1900,
  dialog: 2000,
  dangerConfirm: 2000,
  reportDialog: 2000,
  workbenchDialog: 2000,
  giftPicker: 2050,
  banDetail: 2060,
  fundPassword: 2100,
  privacyConsent: 3000,
  rewardAnimation: 3000,
  youthLock: 4800,
  lockScreen: 5000,
  toast: 10000,
})
