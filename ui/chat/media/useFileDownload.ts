// The one shared file download of the page: files of chat bubbles and quotes, media saved from the preview
// and saved favourites all go through it. A request shows the popover; the user picks where to save (in
// the desktop shell) or lets the browser save; the popover follows the transfer to its end.
//
// The desktop transfer is one step (`streamToFile`): the host streams the file straight to the chosen
// path and reports progress, so a large file never passes through the page. A browser keeps the fetch
// in the page and hands the result to its own download.
import { readonly, shallowRef } from 'vue'
import { isDesktopShellRuntime } from '@/core/platform'
import { channel, dialog, invoke } from '@/core/shell'
import { formatFileSize } from '../messageModel'

export type FileDownloadStage = 'confirm' | 'downloading' | 'success' | 'error'

export interface FileDownloadState {
  visible: true
  runtime: 'desktop' | 'web'
  stage: FileDownloadStage
  url: string
  fileName: string
  fileSize: number
  savePath: string
  progress: number
  loadedBytes: number
  totalBytes: number
  errorMessage: string
}

export interface FileDownloadRequest {
  url: string
  fileName?: string
  fileSize?: number
}

export const SUCCESS_HOLD_MS = 2_200
export const LINK_REVOKE_MS = 1_000

const UNSAFE_NAME_CHARS = /[\\/:*?"<>|]/g

/** A file name from another user made safe to offer: no separators or reserved marks, no leading dots or blanks (no hidden file, no ".."). */
export function cleanFileName(name: unknown): string {
  const cleaned = (typeof name === 'string' ? name : '').replace(UNSAFE_NAME_CHARS, '_').replace(/^[\s.]+/, '').trim()
  return cleaned || 'file'
}

/** The save dialog's filter: one named after an extension of 1 to 8 letters or digits, else none. */
export function saveDialogFilters(fileName: string): { name: string; extensions: string[] }[] {
  const match = /\.([A-Za-z0-9]{1,8})$/.exec(fileName)
  return match ? [{ name: match[1].toUpperCase(), extensions: [match[1]] }] : []
}

/** Per cent of a running transfer: 1..99 while an expected size is known, else 0. */
export function transferProgress(received: number, expected: number): number {
  if (!(expected > 0)) return 0
  return Math.min(99, Math.max(1, Math.round((received / expected) * 100)))
}

/** "<received> / <expected>" while a download runs; nothing received yet reads "0 B", never an empty part. */
export function downloadProgressText(loadedBytes: number, totalBytes: number, fileSize: number): string {
  const expected = totalBytes > 0 ? totalBytes : fileSize
  const loaded = formatFileSize(loadedBytes)
  if (expected > 0) return `${loaded || '0 B'} / ${formatFileSize(expected)}`
  return loaded || '下载中...'
}

/** What the bar shows: full on success, else the progress but never below 4. */
export function barPercent(state: Pick<FileDownloadState, 'stage' | 'progress'>): number {
  return state.stage === 'success' ? 100 : Math.max(4, state.progress)
}

class SaveError extends Error {}

/** A host or network failure as the user reads it. */
function messageOf(error: unknown): string {
  if (error instanceof Error) return error.message
  if (typeof error === 'string') return error
  return ''
}

export interface FileDownloadDeps {
  isDesktop: () => boolean
  chooseSavePath: (fileName: string) => Promise<string | null>
  /** Desktop: streams the URL into the path, reporting bytes; answers the bytes written. */
  streamToFile: (url: string, path: string, onProgress: (loaded: number, total: number) => void) => Promise<number>
  fetch: typeof fetch
  /** Browser: hands the bytes to the browser's own download under the name. */
  browserSave: (bytes: Blob, fileName: string) => void
  log: (...args: unknown[]) => void
  setTimeout: (fn: () => void, ms: number) => unknown
}

function defaultBrowserSave(blob: Blob, fileName: string): void {
  const url = URL.createObjectURL(blob)
  const link = document.createElement('a')
  link.href = url
  link.download = fileName
  link.rel = 'noopener'
  link.style.display = 'none'
  document.body.appendChild(link)
  link.click()
  link.remove()
  setTimeout(() => URL.revokeObjectURL(url), LINK_REVOKE_MS)
}

/**
 * The page's reading of a failed host download. The host begins its error texts with a fixed word:
 * a status answer, a body cut short and a failed write keep their meaning here; a write failure keeps
 * its "write failed" word, which the flow shows as a saving failure.
 */
export function hostDownloadMessage(text: string): string {
  const status = /^download failed \((\d{3})\)/.exec(text)
  if (status) return `下载失败 (${status[1]})`
  if (/^incomplete download/.test(text)) return '下载内容不完整，请稍后再试'
  if (/^write failed/i.test(text)) return text
  return '下载失败，请稍后再试'
}

/**
 * The desktop transfer: the host fetches the file and writes it piece by piece beside the chosen path,
 * naming it only once it is whole, so neither the page nor the host ever holds the whole file. The host
 * writes only to the path its save dialog has just answered to this window.
 */
export async function streamThroughHost(url: string, path: string, onProgress: (loaded: number, total: number) => void): Promise<number> {
  const onEvent = channel<{ loaded?: unknown; total?: unknown }>((message) => {
    const loaded = Number(message?.loaded)
    const total = Number(message?.total)
    onProgress(Number.isFinite(loaded) ? loaded : 0, Number.isFinite(total) ? total : 0)
  })
  let written: unknown
  try {
    written = await invoke('save_remote_file', { url, path, onProgress: onEvent })
  } catch (error) {
    throw new Error(hostDownloadMessage(messageOf(error)), { cause: error })
  }
  const bytes = Number(written)
  return Number.isFinite(bytes) && bytes >= 0 ? bytes : 0
}

const defaultDeps: FileDownloadDeps = {
  isDesktop: () => isDesktopShellRuntime(),
  chooseSavePath: (fileName) => dialog.save({ title: '选择保存位置', defaultPath: fileName, filters: saveDialogFilters(fileName) }),
  streamToFile: (url, path, onProgress) => streamThroughHost(url, path, onProgress),
  fetch: (...args) => fetch(...args),
  browserSave: defaultBrowserSave,
  log: (...args) => console.warn(...args),
  setTimeout: (fn, ms) => setTimeout(fn, ms),
}

export function createFileDownload(deps: FileDownloadDeps = defaultDeps) {
  const current = shallowRef<FileDownloadState | null>(null)
  // Every request and every close starts a new epoch. A transfer belongs to the epoch it started in and
  // never touches the state of a later one, even when it ends long after the popover moved on.
  let epoch = 0

  function update(owner: number, patch: Partial<FileDownloadState>): boolean {
    if (owner !== epoch || !current.value) return false
    current.value = { ...current.value, ...patch }
    return true
  }

  function requestFileDownload(request: FileDownloadRequest): void {
    epoch += 1
    const url = typeof request.url === 'string' ? request.url.trim() : ''
    const size = Number(request.fileSize)
    current.value = {
      visible: true,
      runtime: deps.isDesktop() ? 'desktop' : 'web',
      stage: url ? 'confirm' : 'error',
      url,
      fileName: cleanFileName(request.fileName),
      fileSize: Number.isFinite(size) && size > 0 ? size : 0,
      savePath: '',
      progress: 0,
      loadedBytes: 0,
      totalBytes: 0,
      errorMessage: url ? '' : '当前文件下载链接不可用',
    }
  }

  function closeFileDownload(): void {
    epoch += 1
    current.value = null
  }

  async function readBody(response: Response, onChunk: (received: number) => void): Promise<Uint8Array> {
    const reader = response.body?.getReader()
    if (!reader) return new Uint8Array(await response.arrayBuffer())
    const chunks: Uint8Array[] = []
    let received = 0
    for (;;) {
      const { done, value } = await reader.read()
      if (done) break
      if (!value || value.byteLength === 0) continue
      chunks.push(value)
      received += value.byteLength
      onChunk(received)
    }
    const joined = new Uint8Array(received)
    let at = 0
    for (const chunk of chunks) {
      joined.set(chunk, at)
      at += chunk.byteLength
    }
    return joined
  }

  async function chooseSavePathAndDownload(): Promise<void> {
    const state = current.value
    if (!state || state.stage === 'downloading') return
    const owner = epoch
    const { runtime, url, fileName } = state
    let step: 'choose' | 'download' | 'write' = 'choose'
    let savePath = fileName
    try {
      if (runtime === 'desktop') {
        const chosen = await deps.chooseSavePath(fileName)
        if (!chosen) return
        savePath = chosen
      }
      step = 'download'
      if (!update(owner, { stage: 'downloading', savePath, progress: 0, loadedBytes: 0, totalBytes: state.fileSize, errorMessage: '' })) return
      if (!url) throw new Error('当前文件下载链接不可用')
      const given = state.fileSize
      let total = 0
      const report = (loaded: number) => {
        const expected = total > 0 ? total : given
        update(owner, { loadedBytes: loaded, totalBytes: expected, progress: transferProgress(loaded, expected) })
      }

      if (runtime === 'desktop') {
        // The host fetches, checks the length it was promised and writes; a failure it reports as a
        // write failure is a saving failure, anything else a transfer failure.
        let written: number
        try {
          written = await deps.streamToFile(url, savePath, (loaded, announced) => {
            if (announced > 0) total = announced
            report(loaded)
          })
        } catch (error) {
          const message = messageOf(error)
          if (/^write failed/i.test(message)) throw new SaveError(message.replace(/^write failed:?\s*/i, ''), { cause: error })
          throw error
        }
        update(owner, { stage: 'success', progress: 100, loadedBytes: written, totalBytes: total > 0 ? total : given > 0 ? given : written })
      } else {
        const response = await deps.fetch(url)
        if (!response.ok) throw new Error(`下载失败 (${response.status})`)
        const announced = Number(response.headers.get('content-length'))
        if (Number.isFinite(announced) && announced > 0) {
          total = announced
          update(owner, { totalBytes: total })
        }
        const bytes = await readBody(response, report)
        // A body that ends before the length the server announced is a broken transfer, not a file.
        if (total > 0 && bytes.byteLength < total) throw new Error('下载内容不完整，请稍后再试')
        update(owner, { loadedBytes: bytes.byteLength, totalBytes: total > 0 ? total : bytes.byteLength, progress: 100 })
        step = 'write'
        try {
          deps.browserSave(new Blob([bytes as BlobPart]), fileName)
        } catch (error) {
          throw new SaveError(messageOf(error), { cause: error })
        }
        update(owner, { stage: 'success' })
      }
      if (owner === epoch && current.value?.stage === 'success') {
        deps.setTimeout(() => {
          if (owner === epoch) {
            epoch += 1
            current.value = null
          }
        }, SUCCESS_HOLD_MS)
      }
    } catch (error) {
      const saving = error instanceof SaveError
      const base = messageOf(error) || '下载失败，请稍后再试'
      deps.log('[file-download] failed', { step: saving ? 'write' : step, runtime, url, savePath })
      update(owner, { stage: 'error', errorMessage: saving ? `保存失败：${base}` : base })
    }
  }

  return {
    fileDownload: readonly(current),
    requestFileDownload,
    chooseSavePathAndDownload,
    closeFileDownload,
  }
}

const shared = createFileDownload()

export const requestFileDownload = shared.requestFileDownload
export const chooseSavePathAndDownload = shared.chooseSavePathAndDownload
export const closeFileDownload = shared.closeFileDownload

export function useFileDownload() {
  return shared
}
