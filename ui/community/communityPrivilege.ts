// The lines of the banner that tells a restricted user what they may not do, why and until when.
import type { CommunityPrivilege } from './communityRecords'

function pad(n: number): string {
  return String(n).padStart(2, '0')
}

function localStamp(date: Date): string {
  return `${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())} ${pad(date.getHours())}:${pad(date.getMinutes())}`
}

export function communityPrivilegeLines(privilege: CommunityPrivilege | null | undefined): string[] | null {
  if (!privilege?.restricted || privilege.items.length === 0) return null
  const labels = privilege.items.map((item) => item.label).filter(Boolean)
  const lines = [`受限操作：${labels.length > 0 ? labels.join('、') : '社区互动'}`]
  const reason = privilege.items.find((item) => item.reason)?.reason
  if (reason) lines.push(`限制理由：${reason}`)
  if (privilege.items.some((item) => !item.expireTime)) lines.push('限制期限：永久')
  else {
    const latest = Math.max(...privilege.items.map((item) => (item.expireTime as Date).getTime()))
    lines.push(`解除时间：${localStamp(new Date(latest))}`)
  }
  lines.push('账号其他功能不受影响')
  return lines
}

/** Whether the user may not publish, and the first reason given for it. */
export function postRestriction(privilege: CommunityPrivilege): { restricted: boolean; reason: string } {
  const items = privilege.restricted ? privilege.items.filter((item) => item.code === 'POST') : []
  return { restricted: items.length > 0, reason: items.find((item) => item.reason)?.reason ?? '' }
}
