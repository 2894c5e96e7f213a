// The main window's answer to profile updates asked for by popup windows (the profile editor): the
// chat session lives in the main window only, so the popup sends a request and waits for the answer.
import { emit, listen, type Unlisten } from '@/core/shell'
import { homeChat, type ChatProfileUpdate } from '@/core/homeChat'

export const IM_PROFILE_UPDATE_REQUEST = 'bv:im-profile-update-request'
export const IM_PROFILE_UPDATE_RESPONSE = 'bv:im-profile-update-response'
export const MAIN_WINDOW_IM_UPDATE_FAILED = '主窗口 IM 更新失败'
export const IM_NOT_LOGGED_IN = 'IM未登录，请先在主窗口完成登录'

function pickUpdate(payload: unknown): ChatProfileUpdate {
  const o = payload && typeof payload === 'object' ? (payload as Record<string, unknown>) : {}
  const update: ChatProfileUpdate = {}
  if (typeof o.nick === 'string') update.nick = o.nick
  if (typeof o.avatar === 'string') update.avatar = o.avatar
  if (typeof o.selfSignature === 'string') update.selfSignature = o.selfSignature
  if (o.gender === 0 || o.gender === 1 || o.gender === 2) update.gender = o.gender
  if (typeof o.birthday === 'number' || typeof o.birthday === 'string') update.birthday = o.birthday
  if (typeof o.location === 'string') update.location = o.location
  return update
}

export async function answerProfileUpdate(request: unknown): Promise<void> {
  const o = request && typeof request === 'object' ? (request as Record<string, unknown>) : {}
  const requestId = typeof o.requestId === 'string' ? o.requestId.trim() : ''
  if (!requestId) return
  try {
    if (!homeChat().isLoggedIn()) throw new Error(IM_NOT_LOGGED_IN)
    await homeChat().updateMyProfile(pickUpdate(o.payload))
    await emit(IM_PROFILE_UPDATE_RESPONSE, { requestId, ok: true }).catch(() => {})
  } catch (error) {
    const message = error instanceof Error && error.message ? error.message : MAIN_WINDOW_IM_UPDATE_FAILED
    await emit(IM_PROFILE_UPDATE_RESPONSE, { requestId, ok: false, error: message }).catch(() => {})
  }
}

/** Registers the answer (desktop shell only); answers its release. */
export function installImProfileBridge(): Unlisten {
  return listen(IM_PROFILE_UPDATE_REQUEST, (payload) => void answerProfileUpdate(payload))
}
