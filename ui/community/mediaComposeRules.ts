// What a moment may hold: up to nine pictures or one video, never both, and the size and length limits.

export const MAX_IMAGES = 9
export const MAX_TEXT = 2000
export const MAX_IMAGE_BYTES = 10 * 1024 * 1024
export const MAX_VIDEO_BYTES = 50 * 1024 * 1024
export const MAX_VIDEO_SECONDS = 300

export const mediaComposeRules = {
  canAddImage(images: number, videos: number): boolean {
    return videos === 0 && images < MAX_IMAGES
  },
  canAddVideo(images: number, videos: number): boolean {
    return videos === 0 && images === 0
  },
  remainingImages(images: number, videos: number): number {
    return this.canAddImage(images, videos) ? MAX_IMAGES - images : 0
  },
  mediaKindOf(images: number, videos: number): '0' | '1' | '2' {
    if (videos > 0) return '2'
    return images > 0 ? '1' : '0'
  },
  momentsTypeOf(hasText: boolean, images: number, videos: number): string {
    if (videos > 0) return hasText ? 'TEXT_VIDEO' : 'VIDEO'
    if (images > 0) return hasText ? 'TEXT_IMAGE' : 'IMAGE'
    return 'TEXT'
  },
}
