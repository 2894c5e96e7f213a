// The names of every event the page sends to itself or to its other windows, in one place, and the
// window request events through which any component asks the home shell for a detail sheet or the report
// dialog. Each is a DOM custom event on the window with its payload in `detail`; the ones other windows
// must hear are relayed through the shell's events as well.
import type { ReportContext } from './repositories/reportRepository'

/** The REST client met an answer that says the session is no longer valid. */
export const UNAUTHORIZED_EVENT = 'bv:unauthorized'
/** The session ended (sign-out or a session the server ended); stores drop what belongs to it. */
export const SESSION_INVALIDATED_EVENT = 'bv:session-invalidated'
/** The chat service ended the session (another device signed in, renewal failed); `detail.reason`. */
export const IM_KICKED_EVENT = 'bv:im-kicked'
/** The cached user record changed; `detail.userInfo`. Relayed to the other windows. */
export const USER_PROFILE_UPDATED_EVENT = 'bv:user-profile-updated'
/** The interface settings changed; `detail` is the new settings. Relayed to the other windows. */
export const UI_SETTINGS_UPDATED_EVENT = 'bv:ui-settings-updated'
/** Settings the settings window changed; each arrives as a DOM event in the sending window and as a
 *  shell event in the others. */
export const PRIVACY_SETTINGS_UPDATED_EVENT = 'bv:privacy-settings-updated'
export const SHORTCUT_SETTINGS_UPDATED_EVENT = 'bv:shortcut-settings-updated'
export const NOTIFICATION_SOUND_SETTINGS_UPDATED_EVENT = 'bv:notification-sound-settings-updated'
export const AUDIO_DEVICE_SETTINGS_UPDATED_EVENT = 'bv:audio-recording-device-settings-updated'
export const AUDIO_CATALOG_REFRESH_REQUESTED_EVENT = 'bv:audio-recording-device-catalog-refresh-requested'
export const AUDIO_CATALOG_UPDATED_EVENT = 'bv:audio-recording-device-catalog-updated'
/** Message grouping of the conversation list changed: a plain DOM event here, the list in the shell event. */
export const MESSAGE_GROUPING_UPDATED_EVENT = 'bv:message-grouping-updated'
/** Window behaviour on close (Windows only); shell event only. */
export const WINDOW_BEHAVIOR_UPDATED_EVENT = 'bv:window-behavior-updated'
/** An authorisation or mini-program record changed in some window; {key, value}. */
export const WEB_AUTHORIZATION_UPDATED_EVENT = 'bv:web-authorization-store-updated'
/** Youth mode was turned on or off; {enabled}. Shell event to every window. */
export const MINOR_MODE_STATUS_EVENT = 'bv:minor-mode-status'
/** A window without the youth-mode host asks the main window to open the youth-mode page. */
export const MINOR_MODE_OPEN_REQUEST_EVENT = 'bv:minor-mode-open-request'
/** A part of the contacts changed and the home view refreshes that scope. */
export const CONTACT_REFRESH_REQUESTED_EVENT = 'bv:contact-refresh-requested'
export const OPEN_DETAIL_SHEET_EVENT = 'bv:open-detail-sheet'
export const OPEN_REPORT_DIALOG_EVENT = 'bv:open-report-dialog'
/** Order quotes changed (a consultation was received, an order sent or a consultation ended); DOM only. */
export const ORDER_QUOTES_CHANGED_EVENT = 'bv:order-quotes-changed'

/** Every kind of detail sheet; the home view registers a view for each before anything can ask for one. */
export const DETAIL_SHEET_KINDS = [
  'order',
  'orderSplit',
  'quote',
  'moment',
  'provider',
  'providerOrder',
  'announcement',
  'blackroom',
  'report',
  'dispatch',
  'customerService',
  'announcements',
  'blackrooms',
  'myReports',
  'providerRank',
] as const

export type DetailSheetKind = (typeof DETAIL_SHEET_KINDS)[number]

export interface DetailSheetTarget {
  kind: DetailSheetKind
  orderId?: string
  quoteId?: string
  momentId?: string
  publicUserId?: string
  announcementId?: string
  recordId?: string
  reportId?: string
  [extra: string]: unknown
}

/** The identity of a sheet: two requests with the same key show the same sheet. */
export function detailSheetKey(target: DetailSheetTarget): string {
  switch (target.kind) {
    case 'order':
    case 'orderSplit':
      return `${target.kind}:${target.orderId ?? ''}`
    case 'quote':
      return `quote:${target.quoteId ?? ''}`
    case 'moment':
      return `moment:${target.momentId ?? ''}`
    case 'provider':
    case 'providerOrder':
      return `${target.kind}:${target.publicUserId ?? ''}`
    case 'announcement':
      return `announcement:${target.announcementId ?? ''}`
    case 'blackroom':
      return `blackroom:${target.recordId ?? ''}`
    case 'report':
      return `report:${target.reportId ?? ''}`
    default:
      return target.kind
  }
}

export function dispatchOpenDetailSheet(target: DetailSheetTarget): void {
  window.dispatchEvent(new CustomEvent(OPEN_DETAIL_SHEET_EVENT, { detail: target }))
}

export function openReportDialog(context: ReportContext): void {
  window.dispatchEvent(new CustomEvent(OPEN_REPORT_DIALOG_EVENT, { detail: context }))
}
