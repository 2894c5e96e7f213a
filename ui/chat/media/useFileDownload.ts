// The shared file download. Its transfer is not part of this build yet: a request does nothing, so
// the file bubble already hands its message over where a user expects it.

export function requestFileDownload(message: unknown): void {
  void message
}

export function useFileDownload() {
  return { requestFileDownload }
}
