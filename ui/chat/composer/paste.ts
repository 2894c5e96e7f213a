// What a paste may put into the composer. The browser's own paste is always cancelled: pasted markup,
// images and styles never reach the editor. Files become attachments; otherwise only the plain text is
// taken, with CR LF as LF and every U+200B removed.

export interface ClipboardLike {
  files?: ArrayLike<File> | null
  items?: ArrayLike<{ kind: string; getAsFile(): File | null }> | null
  getData(type: string): string
}

export function clipboardFiles(data: ClipboardLike | null | undefined): File[] {
  if (!data) return []
  const files = Array.from(data.files ?? [])
  if (files.length > 0) return files
  const fromItems: File[] = []
  for (const item of Array.from(data.items ?? [])) {
    if (item.kind !== 'file') continue
    const file = item.getAsFile()
    if (file) fromItems.push(file)
  }
  return fromItems
}

export function normalizePastedText(text: string): string {
  return String(text ?? '').replace(/\r\n/g, '\n').replace(/\u200b/g, '')
}

export function clipboardPlainText(data: ClipboardLike | null | undefined): string {
  if (!data) return ''
  try {
    return normalizePastedText(data.getData('text/plain'))
  } catch {
    return ''
  }
}
