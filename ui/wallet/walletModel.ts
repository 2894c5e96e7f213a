// The wallet's status and the identity check (KYC) behind it. The other records: ledgerModel, payoutModel,
// incomeModel, withdrawModel; each is read through the core's record readers. Amounts are integer cents.
import { bool, field, int, recordReader, text, unlessAbsent, type Plain } from '@/core/envelope'
import { readCentsField } from '@/core/money'

// ---- Wallet status ----

export type WalletState = 'notOpened' | 'pendingSetup' | 'reviewing' | 'active' | 'frozen' | 'unknown'
export type KycState = 'none' | 'pending' | 'approved' | 'rejected' | 'unknown'

export interface WalletStatus {
  enabled: boolean
  state: WalletState
  /** Null when the server sent a balance nobody can read (shown as "—"). */
  balanceCents: number | null
  fundPasswordSet: boolean
  realName: string
  rejectReason: string
  configVersion: number
  kycState: KycState
  kycPhotoRequired: boolean
}

const WALLET_STATES: Record<string, WalletState> = { '': 'notOpened', '0': 'notOpened', '1': 'pendingSetup', '2': 'reviewing', '3': 'active', '4': 'frozen' }
const KYC_STATES: Record<string, KycState> = { '': 'none', '0': 'pending', '1': 'approved', '2': 'rejected' }

export function walletStateOf(value: unknown): WalletState {
  return WALLET_STATES[text(value)] ?? 'unknown'
}

export function kycStateOf(value: unknown): KycState {
  return KYC_STATES[text(value)] ?? 'unknown'
}

export const mapWalletStatus = recordReader<WalletStatus>({
  enabled: ['walletEnabled', bool],
  state: ['walletStatus', walletStateOf],
  balanceCents: ['balance', readCentsField],
  fundPasswordSet: bool,
  realName: text,
  rejectReason: text,
  configVersion: int,
  kycState: ['kycStatus', kycStateOf],
  kycPhotoRequired: unlessAbsent(bool, true),
})

export function isWalletActive(status: WalletStatus | null): boolean {
  return Boolean(status?.enabled && status.state === 'active')
}

export function canSubmitKyc(status: WalletStatus): boolean {
  return status.enabled && status.state === 'pendingSetup' && status.fundPasswordSet && status.kycState !== 'pending'
}

export function walletEntryTarget(status: WalletStatus): 'wallet' | 'kyc' {
  if (!status.enabled || status.state === 'notOpened') return 'wallet'
  if (status.kycState !== 'approved' && !status.fundPasswordSet) return 'wallet'
  return 'kyc'
}

export function walletNeedsSetup(status: WalletStatus): boolean {
  return status.state === 'notOpened' || (status.kycState !== 'approved' && !status.fundPasswordSet)
}

export function kycStateText(status: WalletStatus | null, walletFeatureEnabled: boolean): string {
  if (!status) return walletFeatureEnabled ? '待确认' : '未开放'
  if (!status.enabled) return '暂未开放'
  switch (status.kycState) {
    case 'approved':
      return '已认证'
    case 'pending':
      return '审核中'
    case 'rejected':
      return '未通过'
    case 'none':
      return status.state === 'notOpened' ? '未开通' : '待认证'
    default:
      return '待确认'
  }
}

/** The identity state as the account security page shows it, where the wallet feature is known to be on. */
export function kycStateLabel(status: WalletStatus): string {
  return kycStateText(status, true)
}

export const KYC_TONE_COLORS = { success: '#22C55E', danger: '#EF4444' } as const

export function kycStateTone(status: WalletStatus): 'success' | 'danger' | null {
  if (status.kycState === 'approved') return 'success'
  if (status.kycState === 'rejected') return 'danger'
  return null
}

export function kycDescriptionText(status: WalletStatus): string {
  switch (status.kycState) {
    case 'approved':
      return status.realName ? `${status.realName} · 身份信息已保护` : '身份信息已通过审核'
    case 'pending':
      return '资料已提交，审核完成后钱包将自动启用'
    case 'rejected':
      return status.rejectReason ? `未通过：${status.rejectReason}` : '资料未通过审核，可修改后重新提交'
    case 'none':
      if (status.state === 'notOpened') return '需先开通钱包并设置资金密码'
      return status.kycPhotoRequired ? '上传本人证件完成认证' : '填写本人姓名与身份证号即可完成认证'
    default:
      return '状态暂不可用，请刷新后重试'
  }
}

export function isValidRealName(name: string): boolean {
  const chars = Array.from(name.trim())
  return chars.length >= 2 && chars.length <= 32 && chars.every((c) => /[\u3400-\u9fffA-Za-z·•]/u.test(c))
}

const ID_WEIGHTS = [7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2]
const ID_CHECK = '10X98765432'

export function isValidIdCardNumber(value: string): boolean {
  const id = value.trim().toUpperCase()
  const match = /^[1-9]\d{5}((?:18|19|20)\d{2})(0[1-9]|1[0-2])(0[1-9]|[12]\d|3[01])(\d{3})[\dX]$/.exec(id)
  if (!match) return false
  const [, year, month, day, sequence] = match
  if (sequence === '000') return false
  const date = new Date(Date.UTC(Number(year), Number(month) - 1, Number(day)))
  if (date.getUTCMonth() !== Number(month) - 1 || date.getUTCDate() !== Number(day)) return false
  let sum = 0
  for (let i = 0; i < 17; i += 1) sum += Number(id[i]) * ID_WEIGHTS[i]
  return ID_CHECK[sum % 11] === id[17]
}

export interface KycSubmitResult {
  state: 'approved' | 'rejected' | 'pending'
  message: string
}

export function mapKycSubmitResult(record: Plain | null): KycSubmitResult {
  if (!record) return { state: 'pending', message: '' }
  const status = text(field(record, 'status'))
  return { state: status === '1' ? 'approved' : status === '2' ? 'rejected' : 'pending', message: text(record.message) }
}
