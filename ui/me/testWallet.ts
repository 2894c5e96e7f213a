// The wallet status the Me pages' tests start from: an open, approved wallet with a fund password.
import type { WalletStatus } from '@/wallet'

export function walletStatusOf(patch: Partial<WalletStatus> = {}): WalletStatus {
  return {
    enabled: true,
    state: 'active',
    balanceCents: 0,
    fundPasswordSet: true,
    realName: '',
    rejectReason: '',
    configVersion: 1,
    kycState: 'approved',
    kycPhotoRequired: false,
    ...patch,
  }
}
