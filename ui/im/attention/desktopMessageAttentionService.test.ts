import { describe, expect, it } from 'vitest'
import { stateFromSummary } from './desktopMessageAttentionService'

describe('the notification state of a settings summary', () => {
  it.each([
    [{ available: false, authorization_status: 'authorized' }, 'unsupported'],
    [{ available: true, authorization_status: 'authorized', alert_setting: 'enabled', alert_style: 'banner' }, 'enabled'],
    [{ available: true, authorization_status: 'provisional', alert_setting: 'enabled', alert_style: 'none' }, 'disabled'],
    [{ available: true, authorization_status: 'ephemeral', alert_setting: 'disabled', notification_center_setting: 'enabled' }, 'enabled'],
    [{ available: true, authorization_status: 'denied' }, 'disabled'],
    [{ available: true, authorization_status: 'not_determined' }, 'not_determined'],
    [{ available: true, authorization_status: 'weird' }, 'unsupported'],
    [{}, 'unsupported'],
  ])('reads %j as %s', (summary, expected) => {
    expect(stateFromSummary(summary)).toBe(expected)
  })
})
