// Default emoji inside message text: the token "[e:<id>]" and the runs a text splits into.

export interface EmojiTextRun {
  type: 'text' | 'emoji'
  value: string
}

const TOKEN = /\[e:([^\]\s]*)\]/g

export function buildDefaultEmojiToken(id: string): string {
  const trimmed = String(id ?? '').trim()
  return trimmed ? `[e:${trimmed}]` : ''
}

/** The runs of a text in order; a token with an empty id stays text; an empty text is one empty run. */
export function splitDefaultEmojiText(text: string): EmojiTextRun[] {
  const source = String(text ?? '')
  const runs: EmojiTextRun[] = []
  let last = 0
  let pending = ''
  for (const match of source.matchAll(TOKEN)) {
    const start = match.index ?? 0
    const id = match[1]
    if (!id) continue
    pending += source.slice(last, start)
    if (pending) runs.push({ type: 'text', value: pending })
    pending = ''
    runs.push({ type: 'emoji', value: id })
    last = start + match[0].length
  }
  pending += source.slice(last)
  if (pending || runs.length === 0) runs.push({ type: 'text', value: pending })
  return runs
}

export function defaultEmojiAssetUrl(id: string): string {
  return `/emoji_default/72-72/${String(id ?? '').trim()}.png`
}
