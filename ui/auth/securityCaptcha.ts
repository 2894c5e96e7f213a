// The server's picture captcha in the shape the SMS-code cards use. It guards every SMS code requested
// for a phone number the user types in.
import { fetchCaptchaImage } from './authRepository'

export interface SecurityCaptcha {
  enabled: boolean
  imageBase64: string
  id: string
}

/** A fresh captcha (never the stored copy the sign-in view may fall back to: a code needs a live id). */
export async function loadSecurityCaptcha(): Promise<SecurityCaptcha> {
  const captcha = await fetchCaptchaImage()
  return { enabled: captcha.captchaEnabled, imageBase64: captcha.imgBase64, id: captcha.uuid }
}

/** Keeps only digits, cut to `max` characters ("12ab34" -> "1234"). */
export function digitsOnly(value: string, max: number): string {
  return (value ?? '').replace(/\D+/g, '').slice(0, max)
}
