// Loading SVGA animations: one parser for every player (its worker is started from a blob URL and
// parses with generated code, so the page needs no 'unsafe-eval'), and the parsed files kept by URL, at
// most 12, the oldest inserted leaving first. A load that fails is forgotten so a later try starts again.
export const VIDEO_CACHE_LIMIT = 12

export interface SvgaMovie {
  videoSize: { width: number; height: number }
  FPS: number
  frames: number
}

export interface SvgaLib {
  download(url: string): Promise<ArrayBuffer>
  parse(data: ArrayBuffer): Promise<SvgaMovie>
}

let lib: Promise<SvgaLib> | null = null

async function defaultLib(): Promise<SvgaLib> {
  const { Downloader, Parser } = await import('svga-web')
  const downloader = new Downloader()
  const parser = new Parser()
  return {
    download: (url) => downloader.get(url),
    parse: (data) => parser.do(data) as unknown as Promise<SvgaMovie>,
  }
}

const cache = new Map<string, Promise<SvgaMovie>>()

/** Only web addresses are fetched; anything else (javascript:, data:, file paths) is no animation. */
export function isSvgaUrl(url: string): boolean {
  try {
    const parsed = new URL(url)
    return parsed.protocol === 'http:' || parsed.protocol === 'https:'
  } catch {
    return false
  }
}

export function loadSvga(url: string, provide: () => Promise<SvgaLib> = () => (lib ??= defaultLib())): Promise<SvgaMovie> {
  const known = cache.get(url)
  if (known) return known
  const loading = (async () => {
    if (!isSvgaUrl(url)) throw new Error('不是可用的动画地址')
    const svga = await provide()
    return svga.parse(await svga.download(url))
  })()
  cache.set(url, loading)
  while (cache.size > VIDEO_CACHE_LIMIT) cache.delete(cache.keys().next().value as string)
  loading.catch(() => {
    if (cache.get(url) === loading) cache.delete(url)
  })
  return loading
}

export function svgaCacheSize(): number {
  return cache.size
}

export function clearSvgaCache(): void {
  cache.clear()
}

/** frames / fps × 1000 × max(1, loop); 0 without a frame rate. */
export function svgaDurationMs(movie: Pick<SvgaMovie, 'FPS' | 'frames'>, loop: number): number {
  if (!movie.FPS) return 0
  return (movie.frames / movie.FPS) * 1000 * Math.max(1, loop)
}

export function svgaAspectRatio(movie: Pick<SvgaMovie, 'videoSize'>): number {
  return movie.videoSize.height ? movie.videoSize.width / movie.videoSize.height : 1
}
