// Links to the agreement and policy pages, built on the chosen API line (the page's origin when none).
import { ApiPath } from './apiPath'
import { baseUrlManager } from './baseUrl'

export function platformPageUrl(path: string): string {
  const origin = typeof location !== 'undefined' ? location.origin : ''
  const base = (baseUrlManager.baseUrl || origin).replace(/\/+$/, '')
  return base + path
}

export const userAgreementUrl = () => platformPageUrl(ApiPath.h5UserAgreement)
export const privacyPolicyUrl = () => platformPageUrl(ApiPath.h5PrivacyPolicy)
