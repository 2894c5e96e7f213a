// How a person's avatar is drawn, the same in every place that shows one: their picture when its
// address is one the page can show, else the first character of the name that place shows, upper-cased,
// on the theme's plain ground; a place without a name shows "B".

export const AVATAR_FALLBACK_TEXT = 'B'

/**
 * The picture address to show, or '' for the letter: web addresses, inline images, this page's own
 * object URLs and paths of this origin. Anything else (a bare file name, an id, `javascript:`) is no picture.
 */
export function avatarPicture(value: unknown): string {
  const text = typeof value === 'string' ? value.trim() : ''
  return /^(https?:\/\/|data:image\/|blob:|\/(?!\/))/i.test(text) ? text : ''
}

/** The first character of the trimmed name (a whole character, not half of a pair), upper-cased; else the fallback. */
export function avatarLetter(name: unknown, fallback: string = AVATAR_FALLBACK_TEXT): string {
  const first = Array.from(typeof name === 'string' ? name.trim() : '')[0]
  return first ? first.toUpperCase() : fallback
}
