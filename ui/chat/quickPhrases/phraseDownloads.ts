// The pictures of a quick phrase as files, so they are sent like pictures the user picked: downloaded
// together, each named after its address; one failure sends none of them.

function nameOf(url: string, index: number): string {
  try {
    const segment = new URL(url, window.location.href).pathname.split('/').filter(Boolean).pop() ?? ''
    const decoded = decodeURIComponent(segment).trim()
    if (decoded) return decoded
  } catch {
    // An undecodable name falls back to the numbered one.
  }
  return `quick-phrase-${index + 1}.jpg`
}

export async function downloadPhraseImages(urls: readonly string[], fetcher: typeof fetch = fetch): Promise<File[]> {
  return Promise.all(
    urls.map(async (url, index) => {
      const response = await fetcher(url)
      if (!response.ok) throw new Error(`快捷语图片下载失败：${response.status}`)
      const blob = await response.blob()
      const type = blob.type || response.headers.get('content-type') || 'image/jpeg'
      return new File([blob], nameOf(url, index), { type })
    }),
  )
}
