// Small text rules shared by the message previews and the custom-element display.

const URL_RUN = /https?:\/\/\S*/gi
const BLANKS = /\s+/g

/** Removes web addresses, collapses white space, trims. */
export function sanitizePreviewText(text: unknown): string {
  if (typeof text !== 'string' || text === '') return ''
  return text.replace(URL_RUN, ' ').replace(BLANKS, ' ').trim()
}

/** Title of a location: its first non-empty line, cleaned. */
export function locationTitle(description: unknown): string {
  const raw = typeof description === 'string' ? description : ''
  for (const line of raw.split(/\r?\n|\r/)) {
    const cleaned = sanitizePreviewText(line)
    if (cleaned) return cleaned
  }
  return sanitizePreviewText(raw)
}

const GROUP_WORD_THEN_ACTION = /(群聊|群组|社群)[\s\S]*(创建|解散)/
const GROUP_PHRASES = ['创建群组', '创建社群', '解散群聊', '解散群组', '解散社群']

/** True for a note saying that a group was created or dismissed. */
export function isGroupCreatedOrDismissedNote(text: string): boolean {
  if (!text) return false
  return GROUP_WORD_THEN_ACTION.test(text) || GROUP_PHRASES.some((p) => text.includes(p))
}

/** The first of the candidates that is such a note, cleaned; "" when none. */
export function groupCreatedOrDismissedNote(candidates: readonly unknown[]): string {
  for (const c of candidates) {
    const cleaned = sanitizePreviewText(c)
    if (isGroupCreatedOrDismissedNote(cleaned)) return cleaned
  }
  return ''
}

const GROUP_CREATED = /(群聊|群组|社群)[\s\S]*创建/
/** A tip saying that a group was created: such tips never become messages. */
export function saysGroupCreated(text: string): boolean {
  return ['创建群聊', '创建群组', '创建社群'].some((p) => text.includes(p)) || GROUP_CREATED.test(text)
}
