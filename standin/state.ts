// The stand-in's in-memory world: demo accounts from the fixtures, sessions and tokens, switches that
// tests flip through the control API, and a log of the requests it saw (bodies after decryption).
import { randomBytes } from 'node:crypto'
import { readFileSync } from 'node:fs'
import { fileURLToPath } from 'node:url'
import { dirname, join } from 'node:path'

const here = dirname(fileURLToPath(import.meta.url))

export function readFixture<T>(name: string): T {
  return JSON.parse(readFileSync(join(here, 'fixtures', name), 'utf8')) as T
}

export interface StandinUser {
  id: string
  publicUserId: string
  imUserId: string
  phone: string
  username: string
  nickname: string
  password: string
  avatar: string
  email: string
  [extra: string]: unknown
}

export interface SessionTokens {
  access_token: string
  refresh_token: string
  user_sig: string
  im_user_id: string
  expire_in: number
}

interface AccessEntry {
  userId: string
  expired: boolean
}

export interface LoggedRequest {
  method: string
  path: string
  query: Record<string, string>
  headers: Record<string, string>
  /** The JSON body after decryption (or the raw text when it is not JSON). */
  body: unknown
  /** Whether the body arrived encrypted and was decrypted. */
  decrypted: boolean
  userId: string | null
  at: number
}

export interface FailRule {
  method?: string
  path: string
  httpStatus?: number
  code?: number
  msg?: string
  times: number
}

/** How answers asked to be encrypted are sent: normally, plain, encrypted without the marker header, or under a wrong key. */
export type ResponseEncryptionMode = 'normal' | 'plain' | 'omit-header' | 'wrong-key'

function token(prefix: string): string {
  return `${prefix}${randomBytes(18).toString('hex')}`
}

export class StandinState {
  users: StandinUser[]
  private access = new Map<string, AccessEntry>()
  private refresh = new Map<string, string>()
  private sigs = new Map<string, string>()
  requests: LoggedRequest[] = []
  failRules: FailRule[] = []
  /** Requests that are applied and then left unanswered: the connection drops (control `lose-answer`). */
  loseRules: { method?: string; path: string; times: number }[] = []
  responseMode: ResponseEncryptionMode = 'normal'
  responseModeTimes = 0
  refreshRefused = false
  probeStatus = 200
  captchaEnabled = false
  /** A place where route modules keep their own records, by area name. */
  readonly areas = new Map<string, unknown>()
  /** Services other parts of the stand-in share (the chat world, for one). */
  readonly services = new Map<string, unknown>()
  readonly smsCode: string
  private readonly areaResets: { area: string; reset: () => void }[] = []

  constructor() {
    const fixture = readFixture<{ users: StandinUser[]; smsCode: string }>('accounts.json')
    this.users = fixture.users.map((user) => ({ ...user }))
    this.smsCode = fixture.smsCode
  }

  /** An area's return to its seed, run by the one `reset` control. */
  onReset(area: string, reset: () => void): void {
    if (this.areaResets.some((entry) => entry.area === area)) throw new Error(`stand-in reset of ${area} is registered twice`)
    this.areaResets.push({ area, reset })
  }

  /** Switches and demo data back to their seeds, the stand-in's own first, then every area's. */
  resetToSeed(): string[] {
    const fixture = readFixture<{ users: StandinUser[] }>('accounts.json')
    this.users = fixture.users.map((user) => ({ ...user }))
    this.requests.splice(0)
    this.failRules.splice(0)
    this.loseRules.splice(0)
    this.responseMode = 'normal'
    this.responseModeTimes = 0
    this.refreshRefused = false
    this.probeStatus = 200
    this.captchaEnabled = false
    for (const entry of this.areaResets) entry.reset()
    return this.areaResets.map((entry) => entry.area)
  }

  findUser(id: string): StandinUser | undefined {
    return this.users.find((user) => user.id === id)
  }

  /** By phone, user name, e-mail, user id or public id. */
  findUserByAccount(account: string): StandinUser | undefined {
    const a = account.trim()
    if (!a) return undefined
    return this.users.find((u) => [u.phone, u.username, u.email, u.id, u.publicUserId].includes(a))
  }

  /** Starts a session for a user: new access and refresh tokens and a new chat signature. */
  issueSession(userId: string): SessionTokens {
    const user = this.findUser(userId)
    if (!user) throw new Error(`unknown user ${userId}`)
    const accessToken = token('at_')
    const refreshToken = token('rt_')
    const userSig = token('sig_')
    this.access.set(accessToken, { userId, expired: false })
    this.refresh.set(refreshToken, userId)
    this.sigs.set(user.imUserId, userSig)
    return { access_token: accessToken, refresh_token: refreshToken, user_sig: userSig, im_user_id: user.imUserId, expire_in: 7200 }
  }

  /** The user of a valid access token; null for unknown or expired tokens. */
  userForAccessToken(accessToken: string): StandinUser | null {
    const entry = this.access.get(accessToken)
    if (!entry || entry.expired) return null
    return this.findUser(entry.userId) ?? null
  }

  /** Exchanges a refresh token for a new session; the old refresh token stops working. */
  refreshSession(refreshToken: string): SessionTokens | null {
    if (this.refreshRefused) return null
    const userId = this.refresh.get(refreshToken)
    if (!userId) return null
    this.refresh.delete(refreshToken)
    return this.issueSession(userId)
  }

  /** Every access token issued so far (for one user, or all) stops working; refresh tokens still do. */
  expireAccessTokens(userId?: string): number {
    let count = 0
    for (const entry of this.access.values()) {
      if (!userId || entry.userId === userId) {
        entry.expired = true
        count += 1
      }
    }
    return count
  }

  /** Ends every session of a user (logout). */
  revokeUser(userId: string): void {
    for (const [key, entry] of this.access) if (entry.userId === userId) this.access.delete(key)
    for (const [key, owner] of this.refresh) if (owner === userId) this.refresh.delete(key)
  }

  currentUserSig(imUserId: string): string | undefined {
    return this.sigs.get(imUserId)
  }

  logRequest(entry: LoggedRequest): void {
    this.requests.push(entry)
    if (this.requests.length > 500) this.requests.splice(0, this.requests.length - 500)
  }

  /** Takes the first fail rule that matches, counting it down. */
  takeFailRule(method: string, path: string): FailRule | null {
    const index = this.failRules.findIndex((rule) => rule.path === path && (!rule.method || rule.method.toUpperCase() === method))
    if (index < 0) return null
    const rule = this.failRules[index]
    rule.times -= 1
    if (rule.times <= 0) this.failRules.splice(index, 1)
    return rule
  }

  /** Whether the answer to this request is to be lost (counted down like the fail rules). */
  takeLoseRule(method: string, path: string): boolean {
    const index = this.loseRules.findIndex((rule) => rule.path === path && (!rule.method || rule.method.toUpperCase() === method))
    if (index < 0) return false
    const rule = this.loseRules[index]
    rule.times -= 1
    if (rule.times <= 0) this.loseRules.splice(index, 1)
    return true
  }

  /** The response encryption mode for the next encrypted answer. */
  takeResponseMode(): ResponseEncryptionMode {
    const mode = this.responseMode
    if (mode !== 'normal' && this.responseModeTimes > 0) {
      this.responseModeTimes -= 1
      if (this.responseModeTimes === 0) this.responseMode = 'normal'
    }
    return mode
  }
}
