// How old a moment or a comment is, in the words the community shows beside it.

/** "刚刚", minutes, hours or days ago, else a date (with the year when it is not this year). */
export function communityRelativeTime(time: Date | null | undefined, now: Date = new Date()): string {
  if (!time || Number.isNaN(time.getTime())) return ''
  const seconds = Math.floor((now.getTime() - time.getTime()) / 1000)
  if (seconds < 60) return '刚刚'
  if (seconds < 3600) return `${Math.floor(seconds / 60)} 分钟前`
  if (seconds < 86_400) return `${Math.floor(seconds / 3600)} 小时前`
  if (seconds < 7 * 86_400) return `${Math.floor(seconds / 86_400)} 天前`
  const date = `${time.getMonth() + 1}月${time.getDate()}日`
  return time.getFullYear() === now.getFullYear() ? date : `${time.getFullYear()}年${date}`
}
