import { describe, expect, it } from 'vitest'
import { KYC_PHOTO_MAX_BYTES, kycPhotoError, kycSubmitRefusal, normaliseIdCardInput, type KycFormInput } from './kycRules'

const VALID_ID = '11010519491231002X'
const idle = { chosen: true, uploading: false }
const form = (patch: Partial<KycFormInput>): KycFormInput => ({ realName: '张三', idCard: VALID_ID, photosRequired: true, front: idle, back: idle, ...patch })

describe('identity photos', () => {
  it.each([
    ['exactly 5 MB', { type: 'image/png', size: KYC_PHOTO_MAX_BYTES }, null],
    ['one byte more', { type: 'image/jpeg', size: 5_242_881 }, '身份证图片不能超过 5MB'],
    ['not a picture', { type: 'application/pdf', size: 10 }, '请选择图片文件'],
    ['no type at all', { type: '', size: 10 }, '请选择图片文件'],
  ])('%s', (_name, file, expected) => {
    expect(kycPhotoError(file)).toBe(expected)
  })
})

describe('the ID number field', () => {
  it.each([
    ['11010519491231002x', VALID_ID],
    ['1101 0519-4912 3100 2X', VALID_ID],
    ['1101051949123100 2X99', VALID_ID],
    ['abc', ''],
  ])('%s → %s', (typed, kept) => {
    expect(normaliseIdCardInput(typed)).toBe(kept)
  })
})

describe('the submission check order', () => {
  it.each<[string, Partial<KycFormInput>, string | null]>([
    ['everything fine', {}, null],
    ['a bad name comes first, even with a bad number', { realName: 'a', idCard: '123' }, '请填写真实姓名'],
    ['a bad number before missing photos', { idCard: '110105194912310021', front: { chosen: false, uploading: false } }, '身份证号码格式不正确'],
    ['a lower-case check letter is fine', { idCard: '11010519491231002x' }, null],
    ['a missing side', { back: { chosen: false, uploading: false } }, '请选择身份证正反面图片'],
    ['a side still uploading', { front: { chosen: true, uploading: true } }, '身份证图片上传中，请稍候'],
    ['photos not required', { photosRequired: false, front: { chosen: false, uploading: false }, back: { chosen: false, uploading: false } }, null],
  ])('%s', (_name, patch, expected) => {
    expect(kycSubmitRefusal(form(patch))?.text ?? null).toBe(expected)
  })
})
