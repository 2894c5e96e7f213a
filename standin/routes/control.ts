// Control actions for tests (POST /__control/<name>). They change the stand-in's behaviour for the
// next requests or read what it saw; nothing here is reachable through the platform's own paths.
import type { StandinApi } from '../api'
import type { ResponseEncryptionMode } from '../state'

const MODES: ResponseEncryptionMode[] = ['normal', 'plain', 'omit-header', 'wrong-key']

export function register(api: StandinApi): void {
  const { state } = api

  /** {path, method?, httpStatus?, code?, msg?, times?}: the next matching request(s) fail that way. */
  api.control('fail-next', (body) => {
    const path = String(body.path ?? '')
    if (!path.startsWith('/')) throw new Error('path is required')
    state.failRules.push({
      path,
      method: body.method === undefined ? undefined : String(body.method),
      httpStatus: body.httpStatus === undefined ? undefined : Number(body.httpStatus),
      code: body.code === undefined ? undefined : Number(body.code),
      msg: body.msg === undefined ? undefined : String(body.msg),
      times: Math.max(1, Number(body.times ?? 1)),
    })
    return state.failRules.length
  })

  /** {path, method?, times?}: the next matching request(s) are applied, then the connection drops unanswered. */
  api.control('lose-answer', (body) => {
    const path = String(body.path ?? '')
    if (!path.startsWith('/')) throw new Error('path is required')
    state.loseRules.push({ path, method: body.method === undefined ? undefined : String(body.method), times: Math.max(1, Number(body.times ?? 1)) })
    return state.loseRules.length
  })

  /** {mode, times?}: how the next encrypted answers are sent (times 0 = until changed). */
  api.control('response-encryption', (body) => {
    const mode = String(body.mode ?? 'normal') as ResponseEncryptionMode
    if (!MODES.includes(mode)) throw new Error(`mode must be one of ${MODES.join(', ')}`)
    state.responseMode = mode
    state.responseModeTimes = Math.max(0, Number(body.times ?? 1))
    return mode
  })

  /** {userId?}: access tokens stop working (refresh tokens still do). */
  api.control('expire-access', (body) => state.expireAccessTokens(body.userId === undefined ? undefined : String(body.userId)))

  /** {refuse}: the token refresh answers 401 while set. */
  api.control('refuse-refresh', (body) => {
    state.refreshRefused = Boolean(body.refuse ?? true)
    return state.refreshRefused
  })

  /** {status}: what the line probe answers (200 up; anything else down). */
  api.control('probe-status', (body) => {
    state.probeStatus = Number(body.status ?? 200)
    return state.probeStatus
  })

  /** {enabled}: the picture captcha of the sign-in view. */
  api.control('captcha', (body) => {
    state.captchaEnabled = Boolean(body.enabled)
    return state.captchaEnabled
  })

  /** {userId}: a session for a demo account without going through sign-in. */
  api.control('issue-session', (body) => state.issueSession(String(body.userId ?? '')))

  /** {path?, method?}: the requests seen so far (bodies decrypted), oldest first. */
  api.control('requests', (body) =>
    state.requests.filter(
      (request) => (body.path === undefined || request.path === body.path) && (body.method === undefined || request.method === String(body.method).toUpperCase()),
    ),
  )

  api.control('clear-requests', () => {
    state.requests.splice(0)
    return true
  })

  /** Every switch and all demo data back to their seeds; answers the areas that reset their own. */
  api.control('reset', () => state.resetToSeed())

  api.control('accounts', () => state.users.map(({ password: _password, ...user }) => user))
}
