// The texts and small rules of the onboarding cards: the eligibility objectives, the blocked notice, the
// contract card's chip and description, and the short time.
import type { RenewalContract } from '../../desk/contractRecords'
import type { OnboardingEligibility } from '../onboardingModel'

export interface Objective {
  title: string
  note: string
  state: 'done' | 'todo' | 'blocked' | 'later'
  action?: { label: string; target: 'kyc' | 'wallet' }
}

export function objectivesOf(eligibility: OnboardingEligibility | null): Objective[] {
  if (!eligibility) return [{ title: '核对申请资格', note: '资格服务暂时不可用，点击刷新重试', state: 'blocked' }]
  if (eligibility.staff) return [{ title: '平台员工不能申请', note: '客服与大神身份必须分开，请使用个人账号', state: 'blocked' }]
  const verified = eligibility.realNameVerified
  return [
    verified ? { title: '完成实名认证', note: '已完成', state: 'done' } : { title: '完成实名认证', note: '大神需要实名才能结算收入', state: 'todo', action: { label: '去认证', target: 'kyc' } },
    eligibility.walletActive
      ? { title: '开通钱包', note: '已开通', state: 'done' }
      : verified
        ? { title: '开通钱包', note: eligibility.blockReason || '钱包暂不可用', state: 'todo', action: { label: '去处理', target: 'wallet' } }
        : { title: '开通钱包', note: '实名后开通，订单收入会结算到这里', state: 'todo' },
    { title: '选主场 · 签合同 · 缴保证金', note: '提交申请后由入驻顾问陪你走完', state: 'later' },
  ]
}

/** The intro bar's fill: done over all, at least 4 % and at most 100 %. */
export function progressPercent(objectives: readonly Objective[]): number {
  const done = objectives.filter((o) => o.state === 'done').length
  return Math.min(100, Math.max(4, Math.round((done * 100) / Math.max(1, objectives.length))))
}

export interface BlockedNotice {
  title: string
  reason: string
  description: string
  action?: { label: string; target: 'kyc' | 'wallet' }
}

export function blockedNoticeOf(eligibility: OnboardingEligibility | null): BlockedNotice {
  if (!eligibility) return { title: '申请资格暂时无法确认', reason: '资格服务暂时不可用', description: '为避免资格判断错误，暂时关闭提交。请检查服务后点击刷新。' }
  if (eligibility.staff) return { title: '客服账号不可申请大神', reason: eligibility.blockReason, description: '平台客服与大神身份必须隔离，当前账号不能提交或重新提交大神申请。' }
  if (eligibility.realNameVerified && !eligibility.walletActive)
    return { title: '钱包当前不可用', reason: eligibility.blockReason, description: '大神结算依赖正常钱包，请先完成钱包开通或处理冻结状态。', action: { label: '去处理钱包', target: 'wallet' } }
  return {
    title: '完成实名认证后申请',
    reason: eligibility.blockReason,
    description: '实名认证审核通过后，才能选择游戏与服务方向并提交申请。',
    action: eligibility.realNameVerified ? undefined : { label: '去完成实名认证', target: 'kyc' },
  }
}

export function contractChip(contract: RenewalContract | null, hasMine: boolean): { text: string; rejected: boolean } {
  if (!contract) return { text: '等待人事发起', rejected: false }
  const status = contract.status.toUpperCase()
  const fixed: Record<string, string> = { PENDING_REVIEW: '合同核验中', DEPOSIT_PENDING: '合同已通过', APPROVED: '合同已生效', ACTIVE: '合同已生效', REJECTED: '核验未通过', TERMINATED: '合同已终止', EXPIRED: '合同已到期' }
  if (fixed[status]) return { text: fixed[status], rejected: status === 'REJECTED' }
  const staff = contract.staffAttachmentUrls.length > 0
  return { text: staff && hasMine ? '双方已上传' : hasMine ? '等待人事上传' : staff ? '等待你上传' : '等待双方上传', rejected: false }
}

export function contractDescription(contract: RenewalContract, hasMine: boolean): string {
  const status = contract.status.toUpperCase()
  if (status === 'PENDING_REVIEW') return '双方合同副本已提交，正在等待后台核验。'
  if (status === 'DEPOSIT_PENDING') return '合同已核验通过，下一步请按提示缴纳保证金。'
  if (status === 'APPROVED' || status === 'ACTIVE') return '合同已完成审核并生效。'
  if (status === 'REJECTED') return '合同核验未通过，请根据核验说明修改后重新提交。'
  const staff = contract.staffAttachmentUrls.length > 0
  if (staff && hasMine) return '双方合同副本均已上传。'
  if (hasMine) return '你的合同副本已上传，正在等待人事上传。'
  if (staff) return '人事合同副本已上传，请上传你的合同副本。'
  return '请等待人事准备合同，双方随后分别上传合同副本。'
}

/** "6月3日 09:05". */
export function shortTime(date: Date | null): string {
  if (!date) return ''
  const pad = (n: number) => String(n).padStart(2, '0')
  return `${date.getMonth() + 1}月${date.getDate()}日 ${pad(date.getHours())}:${pad(date.getMinutes())}`
}

export const SERVICE_SLOGANS: Readonly<Record<string, string>> = Object.freeze({ COACHING: '用操作与经验，帮助玩家高效达成目标', COMPANION: '用技术与陪伴，让每一局都更有趣' })

/** A direction's review; one still open when its application was cancelled is cancelled with it. */
export function reviewWord(status: string, applicationStatus = ''): string {
  if (status === 'APPROVED') return '已通过'
  if (status === 'REJECTED') return '未通过'
  return status === 'CANCELLED' || applicationStatus === 'CANCELLED' ? '已取消' : '审核中'
}
