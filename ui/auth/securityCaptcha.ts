// The server's picture captcha in the shape the SMS-code cards use. It guards every SMS code requested
// for a phone number the user types in.
import { ApiPath } from '@/core/apiPath'
import { http } from '@/core/http'
import { mustSuccess } from './authRepository'

export interface SecurityCaptcha {
  /** True unless the server says exactly `captchaEnabled: false`. */
  enabled: boolean
  imageBase64: string
  id: string
}

function textOf(value: unknown): string {
  return typeof value === 'string' ? value : typeof value === 'number' ? String(value) : ''
}

export async function loadSecurityCaptcha(): Promise<SecurityCaptcha> {
  const response = await http.get(ApiPath.authCode)
  const envelope = mustSuccess(response.data, '获取验证码失败')
  const data = (envelope.data && typeof envelope.data === 'object' ? envelope.data : {}) as Record<string, unknown>
  return { enabled: data.captchaEnabled !== false, imageBase64: textOf(data.img), id: textOf(data.uuid) }
}

/** Keeps only digits, cut to `max` characters ("12ab34" -> "1234"). */
export function digitsOnly(value: string, max: number): string {
  return (value ?? '').replace(/\D+/g, '').slice(0, max)
}
