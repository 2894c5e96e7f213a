// Opening what a platform notice points to: a group chat, an order, the provider desk, onboarding, the
// HR workbench, a report or a ban. Areas that are not there yet receive the frame's request events and
// show their placeholders.
import { errorMessage } from '@/core/envelope'
import { dispatchOpenDetailSheet, type DetailSheetTarget } from '@/core/events'
import { openBanDetail } from '@/core/banDetail'
import { banDetailFromBlackroom, banDetailFromExtra, reportRepository } from '@/core/repositories/reportRepository'
import { toast } from '@/core/toast'
import type { BusinessNotice } from '@/core/notices/noticeModel'
import { platformNoticeRepository } from '@/core/notices/platformNoticeRepository'
import { bumpPlatformNoticeRevision } from '@/core/notices/platformNoticeStore'

const APPROVED = new Set(['APPROVED', 'PARTIALLY_APPROVED'])
const ORDER_TARGETS = new Set(['ORDER_DETAIL', 'DISPUTE_DETAIL', 'STAFF_ORDER_DETAIL', 'PROVIDER_ORDER_DETAIL'])

export interface NoticeRouteDeps {
  openGroup(groupId: string): void
  dispatch(event: string, detail?: unknown): void
  openSheet(target: DetailSheetTarget): void
  markRead(id: string): Promise<void>
  bump(): void
  /** The status of the user's own onboarding application; absent until provider onboarding exists. */
  onboardingStatus?: () => Promise<string>
  /** The status of an HR application; absent until the HR workbench exists. */
  hrApplicationStatus?: (id: string) => Promise<string>
  blackroomDetail(id: string): ReturnType<typeof reportRepository.blackroomDetail>
  openBan: typeof openBanDetail
  info(text: string): void
  error(text: string): void
}

export const defaultNoticeRouteDeps: NoticeRouteDeps = {
  openGroup: () => {},
  dispatch: (event, detail) => window.dispatchEvent(new CustomEvent(event, { detail })),
  openSheet: dispatchOpenDetailSheet,
  markRead: (id) => platformNoticeRepository.markRead(id),
  bump: () => void bumpPlatformNoticeRevision(),
  blackroomDetail: (id) => reportRepository.blackroomDetail(id),
  openBan: openBanDetail,
  info: (text) => toast.info(text),
  error: (text) => toast.error(text),
}

function openDeskApproved(deps: NoticeRouteDeps): void {
  deps.dispatch('bv:open-provider-desk', { section: 'center', identityPending: true })
}

async function openOnboarding(notice: BusinessNotice, deps: NoticeRouteDeps): Promise<void> {
  if (notice.receiverRole !== 'APPLICANT' || !deps.onboardingStatus) {
    deps.dispatch('bv:open-provider-onboarding')
    return
  }
  try {
    if (APPROVED.has((await deps.onboardingStatus()).toUpperCase())) {
      openDeskApproved(deps)
      return
    }
  } catch {
    // Without the application, onboarding shows where it stands.
  }
  deps.dispatch('bv:open-provider-onboarding')
}

async function openHrApplication(id: string, deps: NoticeRouteDeps): Promise<void> {
  if (!deps.hrApplicationStatus) {
    deps.dispatch('bv:open-hr-workbench', { view: 'application', id })
    return
  }
  try {
    const status = (await deps.hrApplicationStatus(id)).toUpperCase()
    deps.dispatch('bv:open-hr-workbench', APPROVED.has(status) ? { view: 'relations' } : { view: 'application', id })
  } catch (error) {
    deps.error(errorMessage(error, '申请详情加载失败'))
  }
}

async function openBan(notice: BusinessNotice, deps: NoticeRouteDeps): Promise<void> {
  const fromExtra = banDetailFromExtra(notice.targetExtra)
  if (fromExtra) {
    deps.openBan(fromExtra)
    return
  }
  if (!notice.targetId) {
    deps.info(notice.content || '该处理无更多明细')
    return
  }
  try {
    deps.openBan(banDetailFromBlackroom(await deps.blackroomDetail(notice.targetId)))
  } catch (error) {
    deps.error(errorMessage(error, '处理明细加载失败'))
  }
}

export async function routeBusinessNotice(notice: BusinessNotice, overrides: Partial<NoticeRouteDeps> = {}): Promise<void> {
  const deps: NoticeRouteDeps = { ...defaultNoticeRouteDeps, ...overrides }
  if (!notice.read && notice.id) {
    deps.markRead(notice.id).then(
      () => deps.bump(),
      () => {},
    )
  }
  const groupChatId = typeof notice.targetExtra.groupChatId === 'string' || typeof notice.targetExtra.groupChatId === 'number' ? String(notice.targetExtra.groupChatId).trim() : ''
  if (notice.receiverRole === 'ORDER_SERVICE' && groupChatId) {
    deps.openGroup(groupChatId)
    return
  }
  if (notice.receiverRole === 'APPLICANT' && (notice.bizType === 'APPLICATION_APPROVED' || notice.bizType === 'APPLICATION_PARTIALLY_APPROVED')) {
    openDeskApproved(deps)
    return
  }
  const id = notice.targetId
  const type = notice.targetType
  if (ORDER_TARGETS.has(type)) {
    if (!id) return
    if (type === 'STAFF_ORDER_DETAIL' || notice.receiverRole === 'ORDER_SERVICE') deps.dispatch('bv:open-workbench-order', { orderId: id })
    else deps.openSheet({ kind: 'order', orderId: id })
    return
  }
  switch (type) {
    case 'REPORT_DETAIL':
      if (id) deps.openSheet({ kind: 'report', reportId: id })
      return
    case 'ORDER_LIST':
      deps.dispatch('bv:open-my-orders')
      return
    case 'PROVIDER_ORDER_LIST':
      deps.dispatch('bv:open-provider-desk', { section: 'orders' })
      return
    case 'PROVIDER_ORDER_HALL':
      deps.dispatch('bv:open-provider-desk', { section: 'hall' })
      return
    case 'PROVIDER_CENTER':
      deps.dispatch('bv:open-provider-desk', { section: 'center' })
      return
    case 'MEMBER_CENTER':
      deps.dispatch('bv:open-provider-desk', { section: 'contract', contractView: 'member' })
      return
    case 'ONBOARDING_PROGRESS':
    case 'ONBOARDING_CONTRACT':
      await openOnboarding(notice, deps)
      return
    case 'CONTRACT_DEPOSIT': {
      if (notice.receiverRole === 'APPLICANT') {
        deps.dispatch('bv:open-provider-onboarding')
        return
      }
      const contractNo = typeof notice.targetExtra.contractNo === 'string' ? notice.targetExtra.contractNo.trim() : ''
      deps.dispatch('bv:open-provider-desk', contractNo ? { section: 'contract', contractNo } : { section: 'contract' })
      return
    }
    case 'QUOTE_DETAIL':
      if (id) deps.openSheet({ kind: 'quote', quoteId: id })
      return
    case 'HR_APPLICATION_DETAIL':
    case 'HR_CONTRACT':
      if (id) await openHrApplication(id, deps)
      return
    case 'HR_RELATION_DETAIL':
      deps.dispatch('bv:open-hr-workbench', id ? { view: 'relation', id } : { view: 'relations' })
      return
    case 'HR_DASHBOARD':
      deps.dispatch('bv:open-hr-workbench', { view: 'dashboard' })
      return
    case 'BLACKROOM':
    case 'BAN_DETAIL':
      await openBan(notice, deps)
      return
    default:
      deps.info('请前往对应业务页面查看')
  }
}
