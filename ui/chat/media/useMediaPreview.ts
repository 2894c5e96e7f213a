// The page-wide media preview. Its viewer is not part of this build yet: opening a preview does
// nothing, so the bubbles already call it where a user expects it.

export interface ImagePreviewRequest {
  src: string
  title: string
}

export function openImagePreview(request: ImagePreviewRequest): void {
  void request
}

export function useMediaPreview() {
  return { openImagePreview }
}
