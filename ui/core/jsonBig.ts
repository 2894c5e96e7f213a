// Reading REST answers without losing large integers: every integer of 16 or more digits anywhere in the
// text becomes a JSON string before parsing, since a JavaScript number cannot hold it exactly.

const DIGIT_THRESHOLD = 16

function isDigit(code: number): boolean {
  return code >= 48 && code <= 57
}

/** Puts every integer of 16+ digits (optionally negative) that is not inside a string in quotes. */
export function quoteLargeIntegers(text: string): string {
  let out = ''
  let last = 0
  let i = 0
  const n = text.length
  while (i < n) {
    const code = text.charCodeAt(i)
    if (code === 34 /* " */) {
      i += 1
      while (i < n) {
        const c = text.charCodeAt(i)
        if (c === 92 /* \ */) i += 2
        else if (c === 34) {
          i += 1
          break
        } else i += 1
      }
      continue
    }
    if (code === 45 /* - */ || isDigit(code)) {
      const start = i
      if (code === 45) i += 1
      const digitsStart = i
      while (i < n && isDigit(text.charCodeAt(i))) i += 1
      const digits = i - digitsStart
      let integer = true
      if (i < n && text.charCodeAt(i) === 46 /* . */) {
        integer = false
        i += 1
        while (i < n && isDigit(text.charCodeAt(i))) i += 1
      }
      if (i < n && (text.charCodeAt(i) === 101 || text.charCodeAt(i) === 69) /* e E */) {
        integer = false
        i += 1
        if (i < n && (text.charCodeAt(i) === 43 || text.charCodeAt(i) === 45)) i += 1
        while (i < n && isDigit(text.charCodeAt(i))) i += 1
      }
      if (integer && digits >= DIGIT_THRESHOLD) {
        out += text.slice(last, start) + '"' + text.slice(start, i) + '"'
        last = i
      }
      continue
    }
    i += 1
  }
  return last === 0 ? text : out + text.slice(last)
}

/** True for a text that looks like a JSON object or array (trimmed, matching brackets). */
export function looksLikeJson(text: string): boolean {
  const trimmed = text.trim()
  return (trimmed.startsWith('{') && trimmed.endsWith('}')) || (trimmed.startsWith('[') && trimmed.endsWith(']'))
}

/** Parses a JSON object or array with large integers kept as strings; anything else stays the text. */
export function parseAnswerBody(text: string): unknown {
  if (!looksLikeJson(text)) return text
  try {
    return JSON.parse(quoteLargeIntegers(text))
  } catch {
    return text
  }
}
