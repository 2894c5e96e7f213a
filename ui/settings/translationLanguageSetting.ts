// The target language of message translation. "auto" follows the browser's language when it is one of
// the offered languages, else Chinese.
import { storage, StorageKeys } from '@/core/storage'

export const TRANSLATION_LANGUAGES = Object.freeze([
  { value: 'auto', label: '跟随系统' },
  { value: 'zh', label: '简体中文' },
  { value: 'en', label: 'English' },
  { value: 'ja', label: '日本語' },
  { value: 'ko', label: '한국어' },
  { value: 'fr', label: 'Français' },
  { value: 'de', label: 'Deutsch' },
  { value: 'es', label: 'Español' },
  { value: 'it', label: 'Italiano' },
  { value: 'tr', label: 'Türkçe' },
  { value: 'ru', label: 'Русский' },
  { value: 'pt', label: 'Português' },
  { value: 'id', label: 'Bahasa Indonesia' },
  { value: 'ms', label: 'Bahasa Melayu' },
] as const)

const CODES = new Set<string>(TRANSLATION_LANGUAGES.map((item) => item.value))

export function normalizeTranslationLanguage(code: unknown): string {
  const value = typeof code === 'string' ? code.trim().toLowerCase() : ''
  return CODES.has(value) ? value : 'auto'
}

function browserLanguage(): string {
  return typeof navigator !== 'undefined' ? (navigator.language ?? '') : ''
}

export const translationLanguageSetting = {
  get(): string {
    return normalizeTranslationLanguage(storage.get(StorageKeys.messageTranslationLanguage))
  },
  set(code: string): string {
    const value = normalizeTranslationLanguage(code)
    storage.set(StorageKeys.messageTranslationLanguage, value)
    return value
  },
  /** The language to ask a translation for. */
  resolve(code: string, language: string = browserLanguage()): string {
    if (code !== 'auto') return code
    const primary = language.trim().toLowerCase().split('-')[0] || 'zh'
    return primary !== 'auto' && CODES.has(primary) ? primary : 'zh'
  },
}
