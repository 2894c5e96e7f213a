// The single slot of the ban detail dialog: a new request replaces the old one.
import { shallowRef } from 'vue'
import type { BanDetail } from './repositories/reportRepository'

export const banDetailRequest = shallowRef<BanDetail | null>(null)

export function openBanDetail(detail: BanDetail): void {
  banDetailRequest.value = detail
}

export function closeBanDetail(): void {
  banDetailRequest.value = null
}
