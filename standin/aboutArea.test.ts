// The stand-in's announcements, report decisions and feedback controls, through the interface's own
// repositories.
import { beforeEach, describe, expect, it } from 'vitest'
import { useStandinForTests } from './testing'
import { announcementRepository } from '../ui/chat/announcementRepository'
import { appSettingRepository } from '../ui/core/repositories/appSettingRepository'
import { reportRepository } from '../ui/core/repositories/reportRepository'
import { storage, StorageKeys } from '../ui/core/storage'

const lab = useStandinForTests({ baseUrlProbePath: '/app/probe', webClientId: 'web-test' })
const control = lab.control

beforeEach(async () => {
  await control('reset')
  const user = lab.standin.state.users[0]
  await lab.storeSession(user.id)
  storage.set(StorageKeys.activeUserId, user.id)
})

describe('announcements', () => {
  it('lists six, of which two with covers are banners; a page carries the stand-in origin in its pictures', async () => {
    expect(await announcementRepository.list()).toHaveLength(6)
    const banners = await announcementRepository.banners()
    expect(banners.map((b) => b.id)).toEqual(['3001', '3002'])
    expect(banners[0].coverUrl).toBe(`${lab.standin.url}/standin-announcements/spring.svg`)
    const page = await announcementRepository.detail('3004')
    expect(page.html).toContain(`src="${lab.standin.url}/standin-announcements/map.svg"`)
    expect(page.html).toMatch(/<script>.*<\/script>/)
    expect(page.html).toContain('onerror=')
  })

  it('picks no popup until the control names one', async () => {
    expect(await announcementRepository.popup()).toBeNull()
    await control('announcement-popup', { id: '3004' })
    expect((await announcementRepository.popup())?.id).toBe('3004')
    await control('reset')
    expect(await announcementRepository.popup()).toBeNull()
  })
})

describe('report decisions', () => {
  it('decides the newest report of a user, filing one first when there is none', async () => {
    await control('report-decide', { phone: '13800000001', banDurationCode: '7d' })
    const { rows } = await reportRepository.myReports()
    expect(rows).toHaveLength(1)
    const report = await reportRepository.myReport(rows[0].id)
    expect(report).toMatchObject({ status: 'APPROVED', resultAction: 'BAN', banDurationCode: '7d', reasonName: '辱骂骚扰' })
    expect(report.handleTime).not.toBeNull()
  })
})

describe('feedback controls', () => {
  it('answers data false while the control says so, and keeps nothing of that submission', async () => {
    await control('feedback-answer', { answerFalse: true })
    expect(await appSettingRepository.submitFeedback({ platform: 'web', content: '无法登录' })).toBe(false)
    expect(await appSettingRepository.loadFeedbacks()).toEqual([])
    await control('feedback-answer', { answerFalse: false })
    expect(await appSettingRepository.submitFeedback({ platform: 'web', content: '无法登录', imagesJson: '["u"]' })).toBe(true)
    expect(await appSettingRepository.loadFeedbacks()).toHaveLength(1)
  })

  it('switches the channel off in the contact settings until the reset', async () => {
    await control('feedback-disabled', { disabled: true, tips: '系统维护中' })
    expect(await appSettingRepository.getContact()).toMatchObject({ feedbackDisabled: true, feedbackTips: '系统维护中' })
    await expect(appSettingRepository.submitFeedback({ platform: 'web', content: 'x' })).rejects.toThrow('反馈通道暂时关闭')
    await control('reset')
    expect((await appSettingRepository.getContact()).feedbackDisabled).toBe(false)
  })
})
