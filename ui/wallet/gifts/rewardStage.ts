// The size of the reward stage: as wide as the window allows up to 720 pixels, at the animation's aspect
// ratio, never taller than 62% of the window.
export const MAX_WIDTH = 720
export const MAX_HEIGHT_FACTOR = 0.62

export function rewardStageSize(windowWidth: number, windowHeight: number, aspectRatio: number): { width: number; height: number } {
  const ratio = Number.isFinite(aspectRatio) && aspectRatio > 0 ? aspectRatio : 1
  let width = Math.min(windowWidth, MAX_WIDTH)
  let height = width / ratio
  const maxHeight = MAX_HEIGHT_FACTOR * windowHeight
  if (height > maxHeight) {
    height = maxHeight
    width = height * ratio
  }
  return { width: Math.round(width), height: Math.round(height) }
}
