// A test-only page for the referral poster benchmark: draws the poster at scale 3 (without an avatar
// picture, so no network is involved) and encodes the PNG. Built only with ORVANE_E2E_PAGES=1.
// `window.__posterBench()` runs once and answers the milliseconds.
import { drawReferralPoster } from '../../ui/me/referral/referralPoster'

declare global {
  interface Window {
    __posterBench?: () => Promise<number>
  }
}

window.__posterBench = async () => {
  const start = performance.now()
  const blob = await drawReferralPoster({ link: 'https://invite.orvane.example/r/OV0002', inviteCode: 'OV0002', nickname: '演示用户二', avatar: null })
  if (blob.size === 0) throw new Error('empty poster')
  return performance.now() - start
}
