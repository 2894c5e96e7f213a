// Rules of the conversation rows. So far the online label of a peer, shared by the rows and the
// friend list.

const WORD_IOS = /\bios\b/
const WORD_WIN = /\bwin\b/

function isIphone(device: string): boolean {
  return !device.includes('ipad') && (device.includes('iphone') || device === 'ios' || WORD_IOS.test(device))
}

function isHarmony(device: string): boolean {
  return device === 'ohos' || device.includes('harmony') || device.includes('openharmony') || device.includes('open harmony')
}

function isDesktop(device: string): boolean {
  if (device.includes('ipad') || isIphone(device) || device.includes('android') || isHarmony(device)) return false
  return (
    device === 'web' ||
    device.includes('windows') ||
    device.includes('win32') ||
    WORD_WIN.test(device) ||
    device.includes('macos') ||
    device.includes('osx') ||
    device.includes('pc') ||
    device.includes('desktop') ||
    device === 'mac' ||
    (device.includes('mac') && !device.includes('iphone') && !device.includes('ipad'))
  )
}

/**
 * The label of a user's online state: "离线" unless the status type is online (1); else by the first
 * device rule that any of the devices meets, in a fixed order (tablet before phone before desktop).
 * Callers pass no devices when the device-model entitlement is missing.
 */
export function onlineStatusLabel(statusType: unknown, devices: readonly unknown[] = []): string {
  if (Number(statusType) !== 1) return '离线'
  const list = devices.map((device) => String(device ?? '').trim().toLowerCase()).filter(Boolean)
  if (list.length === 0) return '在线'
  if (list.some((device) => device.includes('ipad'))) return 'iPad在线'
  if (list.some(isIphone)) return 'iPhone在线'
  if (list.some((device) => device.includes('android'))) return '安卓在线'
  if (list.some(isHarmony)) return '鸿蒙在线'
  if (list.some(isDesktop)) return 'PC在线'
  return '在线'
}
