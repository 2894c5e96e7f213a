// The rules of the real-name form that need no page: what the ID number field keeps of what is typed,
// which identity photos are taken, and the order in which a submission is checked before anything is sent.
import { isValidIdCardNumber, isValidRealName } from '@/wallet'

/** The largest identity photo the server takes: 5 MB. */
export const KYC_PHOTO_MAX_BYTES = 5_242_880

export const KYC_NAME_MAX = 32
export const KYC_ID_LENGTH = 18

/** Typing keeps digits and the check letter X only, never more than an ID number's 18 characters. */
export function normaliseIdCardInput(value: string): string {
  return value.toUpperCase().replace(/[^0-9X]/g, '').slice(0, KYC_ID_LENGTH)
}

/** Why a picked file cannot be an identity photo, or null when it can be uploaded. */
export function kycPhotoError(file: { type: string; size: number }): string | null {
  if (!file.type.startsWith('image/')) return '请选择图片文件'
  if (file.size > KYC_PHOTO_MAX_BYTES) return '身份证图片不能超过 5MB'
  return null
}

export interface KycPhotoSlotState {
  chosen: boolean
  uploading: boolean
}

export interface KycFormInput {
  realName: string
  idCard: string
  photosRequired: boolean
  front: KycPhotoSlotState
  back: KycPhotoSlotState
}

export interface KycRefusal {
  level: 'warning' | 'info'
  text: string
}

/**
 * The first thing that stops a submission, checked in the order the user fills the form in: the name,
 * the number, then (with photos) that both sides are chosen and none is still uploading.
 */
export function kycSubmitRefusal(input: KycFormInput): KycRefusal | null {
  if (!isValidRealName(input.realName)) return { level: 'warning', text: '请填写真实姓名' }
  if (!isValidIdCardNumber(input.idCard.trim().toUpperCase())) return { level: 'warning', text: '身份证号码格式不正确' }
  if (!input.photosRequired) return null
  if (!input.front.chosen || !input.back.chosen) return { level: 'warning', text: '请选择身份证正反面图片' }
  if (input.front.uploading || input.back.uploading) return { level: 'info', text: '身份证图片上传中，请稍候' }
  return null
}
