// Timing and progress of the start-up splash.
export const SPLASH_MIN_MS = 1200
export const SPLASH_FADE_MS = 140

/** The progress bar's fill for a hint text. */
export function splashProgress(hint: string): number {
  if (hint.includes('探测可用线路')) return 0.34
  if (hint.includes('加载基础配置')) return 0.68
  if (hint.includes('加载登录配置')) return 0.82
  if (hint.includes('返回登录页') || hint.includes('会话已失效') || hint.includes('状态已过期')) return 0.94
  return 0.16
}
