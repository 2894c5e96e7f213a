// Voice messages in the browser build with Chromium's fake microphone: recorded for two seconds, sent,
// shown with their seconds; in the recorder's format, or as WAV where the page has no media recorder.
import { RICH_PEER } from '../standin/chat/mediaSeed'
import { resolve } from 'node:path'
import { openConversation, agreeBefore, expect, signInBySession, test } from './fixtures'
import { JOURNEY_CHROMIUM_FLAGS } from './support/chromiumFlags'

const SCREENS = resolve(import.meta.dirname, '../build/e2e-screenshots')
const RICH = `C2C${RICH_PEER}`

test.use({
  launchOptions: {
    executablePath: process.env.ORVANE_CHROMIUM ?? '/usr/bin/chromium',
    args: [...JOURNEY_CHROMIUM_FLAGS, '--use-fake-device-for-media-stream', '--use-fake-ui-for-media-stream'],
  },
})

test.beforeEach(async ({ control }) => {
  await control('reset')
})

for (const withRecorder of [true, false]) {
  test(`media: a voice message is recorded for two seconds and sent ${withRecorder ? 'in the recorder’s format' : 'as WAV without a media recorder'}`, async ({ page, webUrl, control, context }) => {
    await context.grantPermissions(['microphone'])
    if (!withRecorder) await page.addInitScript(() => delete (window as unknown as { MediaRecorder?: unknown }).MediaRecorder)
    await agreeBefore(page)
    await signInBySession(page, webUrl)
    await openConversation(page, RICH)
    await page.getByTestId('composer-voice').click()
    const panel = page.getByTestId('voice-panel')
    await panel.getByRole('button', { name: '开始录音' }).click()
    await expect(panel).toHaveAttribute('data-state', 'voiceRecording')
    // Two seconds at least: a loaded machine may show the two-second mark later than it passed.
    const hint = panel.getByTestId('voice-hint')
    await expect(hint).toHaveText(/^正在录音 ([2-9]|\d{2,})"$/, { timeout: 10_000 })
    await panel.getByRole('button', { name: '结束录音' }).click()
    await expect(panel.getByText('录音完成')).toBeVisible()
    const recorded = (await hint.textContent())?.match(/^录音时长 (\d+)"$/)?.[1]
    expect(Number(recorded)).toBeGreaterThanOrEqual(2)
    await panel.getByRole('button', { name: '发送' }).click()
    await expect(panel).toHaveAttribute('data-state', 'voiceIdle')
    const sent = page.getByTestId('audio-bubble').last()
    // The bubble reads the seconds the recorder showed.
    await expect(sent.getByTestId('voice-seconds')).toHaveText(`${recorded}"`)
    const files = await control<{ name: string; type: string; head: string }[]>('media-voice-uploads')
    const file = files.at(-1)!
    if (withRecorder) expect(['audio/mp4', 'audio/wav']).toContain(file.type.split(';')[0])
    else expect(file.head).toBe('RIFF')
    await page.screenshot({ path: `${SCREENS}/media-voice-${withRecorder ? 'recorder' : 'wav'}.png` })
  })
}
