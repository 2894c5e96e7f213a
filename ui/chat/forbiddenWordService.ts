// The platform's list of words that signal an attempt to move a deal or a contact off the platform. The
// server sends the list with a version, so an unchanged list is not sent again; it is refreshed at most
// every 10 minutes, and texts are compared in one normalised form.
import { ref, readonly } from 'vue'
import { ApiPath } from '@/core/apiPath'
import { asObject, decodeData } from '@/core/envelope'
import { http } from '@/core/http'

export const FORBIDDEN_WORDS_FRESH_MS = 600_000
export const DEFAULT_FORBIDDEN_TIP = '请保持平台内沟通，谨防受骗，如有违规请'

const NOT_LETTER_OR_DIGIT = /[^\p{L}\p{N}]/gu

/** No ideographic spaces, full-width ASCII made half-width, lower case, letters and digits only. */
export function normalizeForbiddenText(text: string): string {
  let out = ''
  for (const char of String(text ?? '')) {
    const code = char.codePointAt(0) ?? 0
    if (code === 0x3000) continue
    out += code >= 0xff01 && code <= 0xff5e ? String.fromCodePoint(code - 0xfee0) : char
  }
  return out.toLowerCase().replace(NOT_LETTER_OR_DIGIT, '')
}

export function createForbiddenWordService(now: () => number = () => Date.now()) {
  let words: string[] = []
  let version = ''
  let answeredAt = 0
  let inFlight: Promise<void> | null = null
  const tip = ref(DEFAULT_FORBIDDEN_TIP)

  /** Applies one answer's data; anything that is not an object changes nothing. */
  function apply(data: unknown): void {
    const answer = asObject(data)
    if (!answer) return
    answeredAt = now()
    const nextTip = typeof answer.tip === 'string' ? answer.tip.trim() : ''
    if (nextTip) tip.value = nextTip
    if (answer.changed !== true) return
    const list = Array.isArray(answer.words) ? answer.words : []
    // Stored words are normalised like the texts, so a word the server sends with capitals or
    // full-width letters still matches.
    words = list.filter((word): word is string => typeof word === 'string').map(normalizeForbiddenText).filter(Boolean)
    version = answer.version === undefined || answer.version === null ? '' : String(answer.version)
  }

  async function load(): Promise<void> {
    try {
      const response = await http.get(ApiPath.imForbiddenWords, version ? { params: { version } } : undefined)
      apply(decodeData(response.data, '获取违禁词失败'))
    } catch {
      // The old list stays in force; since the time was not noted, the next call asks again.
    }
  }

  return {
    tip: readonly(tip),
    ensureFresh(): Promise<void> {
      if (answeredAt > 0 && now() - answeredAt < FORBIDDEN_WORDS_FRESH_MS) return Promise.resolve()
      if (!inFlight) inFlight = load().finally(() => (inFlight = null))
      return inFlight
    },
    matches(text: string): boolean {
      if (words.length === 0) return false
      const normalized = normalizeForbiddenText(text)
      if (!normalized) return false
      return words.some((word) => normalized.includes(word))
    },
    /** Sign-out: back to the state before the first answer. */
    reset(): void {
      words = []
      version = ''
      answeredAt = 0
      tip.value = DEFAULT_FORBIDDEN_TIP
    },
    get version(): string {
      return version
    },
  }
}

export const forbiddenWordService = createForbiddenWordService()
