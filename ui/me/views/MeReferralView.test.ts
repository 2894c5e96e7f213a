import { flushPromises, mount } from '@vue/test-utils'
import { afterEach, describe, expect, it, vi } from 'vitest'
import { growthLevelService } from '../growthLevelService'
import { referralRepository } from '../referral/referralRepository'
import * as poster from '../referral/referralPoster'
import MeReferralView from './MeReferralView.vue'

const overview = { inviteCode: 'OV0002', inviteLink: 'https://orvane.test/r/OV0002', invitedCount: 1, monthInvitedCount: 0, totalEarningsCents: 0, monthEarningsCents: 0, maxShareRate: 0.15 }

afterEach(() => vi.restoreAllMocks())

describe('the referral page', () => {
  it('shows the invite card only with its QR code, so its buttons never move once shown', async () => {
    let drawn: (url: string) => void = () => {}
    vi.spyOn(referralRepository, 'loadOverview').mockResolvedValue(overview)
    vi.spyOn(referralRepository, 'loadInvitees').mockResolvedValue({ rows: [], total: 0 })
    vi.spyOn(growthLevelService, 'levelRanges').mockResolvedValue([])
    vi.spyOn(poster, 'referralQrDataUrl').mockReturnValue(new Promise((resolve) => (drawn = resolve)))
    const view = mount(MeReferralView, { global: { stubs: { ReferralPosterDialog: true } } })
    await flushPromises()
    expect(view.find('[data-testid="referral-poster-open"]').exists()).toBe(false)
    drawn('data:image/png;base64,AA==')
    await flushPromises()
    expect(view.find('img[alt="推荐注册二维码"]').exists()).toBe(true)
    expect(view.find('[data-testid="referral-poster-open"]').exists()).toBe(true)
  })
})
