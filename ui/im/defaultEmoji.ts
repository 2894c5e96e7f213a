// The default emoji of message text: a token "[e:<id>]" stands for the bundled picture of that id.

export interface DefaultEmojiRun {
  type: 'text' | 'emoji'
  value: string
}

const TOKEN = /\[e:([^\]]*)\]/g
// Ids come from other users' text and end up in a picture address: only letters and digits count.
const EMOJI_ID = /^[A-Za-z0-9]+$/

export function buildDefaultEmojiToken(id: string): string {
  const trimmed = (id ?? '').trim()
  return trimmed ? `[e:${trimmed}]` : ''
}

export function defaultEmojiAssetUrl(id: string): string {
  return `/emoji_default/72-72/${(id ?? '').trim()}.png`
}

/**
 * The runs of a text in order: text between tokens, and each token as an emoji run with its id. A
 * token whose id is empty or not letters and digits is no token; an empty text gives one empty text run.
 */
export function splitDefaultEmojiText(text: string): DefaultEmojiRun[] {
  const source = typeof text === 'string' ? text : ''
  const runs: DefaultEmojiRun[] = []
  let textStart = 0
  for (const match of source.matchAll(TOKEN)) {
    const id = match[1].trim()
    if (!EMOJI_ID.test(id)) continue
    const at = match.index
    if (at > textStart) runs.push({ type: 'text', value: source.slice(textStart, at) })
    runs.push({ type: 'emoji', value: id })
    textStart = at + match[0].length
  }
  if (textStart < source.length) runs.push({ type: 'text', value: source.slice(textStart) })
  if (runs.length === 0) runs.push({ type: 'text', value: '' })
  return runs
}
