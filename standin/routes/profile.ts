// The own profile in the stand-in: PUT /app/user/profile changes what /app/user/getInfo answers (an oss
// id becomes the address of its upload or of a default avatar), and six default avatars drawn here.
import { ApiPath } from '../../ui/core/apiPath'
import { fail, ok, Reply, type RouteContext, type StandinApi } from '../api'
import type { StandinUser } from '../state'

interface DefaultAvatarSeed {
  id: string
  ossId?: string
  sort: number
  colour: string
  mark: string
}

// Six pictures made here: a coloured disc with a simple mark. The last has no oss id, so its address
// is what the client sends back.
const DEFAULT_AVATARS: DefaultAvatarSeed[] = [
  { id: '1', ossId: 'avatar-sun', sort: 1, colour: '#f59e0b', mark: 'circle' },
  { id: '2', ossId: 'avatar-leaf', sort: 2, colour: '#10b981', mark: 'leaf' },
  { id: '3', ossId: 'avatar-wave', sort: 3, colour: '#3b82f6', mark: 'wave' },
  { id: '4', ossId: 'avatar-star', sort: 4, colour: '#8b5cf6', mark: 'star' },
  { id: '5', ossId: 'avatar-heart', sort: 5, colour: '#ef4444', mark: 'heart' },
  { id: '6', sort: 6, colour: '#14b8a6', mark: 'drop' },
]

const MARKS: Record<string, string> = {
  circle: '<circle cx="64" cy="64" r="26" fill="#fff" fill-opacity=".9"/>',
  leaf: '<path d="M40 88C40 56 60 38 92 36c0 32-18 52-52 52z" fill="#fff" fill-opacity=".9"/>',
  wave: '<path d="M24 70c10-12 20-12 30 0s20 12 30 0 20-12 20-12v20c0 0-10 12-20 12s-20-12-30-12-20 12-30 12z" fill="#fff" fill-opacity=".9"/>',
  star: '<path d="M64 30l9 22 23 2-18 15 6 23-20-13-20 13 6-23-18-15 23-2z" fill="#fff" fill-opacity=".9"/>',
  heart: '<path d="M64 94L36 66a16 16 0 0 1 28-20 16 16 0 0 1 28 20z" fill="#fff" fill-opacity=".9"/>',
  drop: '<path d="M64 30c14 20 24 32 24 44a24 24 0 0 1-48 0c0-12 10-24 24-44z" fill="#fff" fill-opacity=".9"/>',
}

function avatarSvg(seed: DefaultAvatarSeed): string {
  return `<svg xmlns="http://www.w3.org/2000/svg" width="128" height="128" viewBox="0 0 128 128"><rect width="128" height="128" fill="${seed.colour}"/>${MARKS[seed.mark]}</svg>`
}

// The demo's profile card cover: soft hills under a sky, 3:2.
const COVER_SVG =
  '<svg xmlns="http://www.w3.org/2000/svg" width="1200" height="800" viewBox="0 0 1200 800"><defs><linearGradient id="s" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#38bdf8"/><stop offset="1" stop-color="#e0f2fe"/></linearGradient></defs><rect width="1200" height="800" fill="url(#s)"/><circle cx="920" cy="220" r="90" fill="#fde68a"/><path d="M0 560C200 440 380 460 600 560S1000 640 1200 520V800H0z" fill="#34d399"/><path d="M0 660C240 560 460 600 700 680S1040 720 1200 640V800H0z" fill="#059669"/></svg>'

export const STANDIN_PICTURE_PREFIX = '/standin-pictures/'

/** An address the stand-in serves, absolute for the asking client. */
export function absoluteUrl(url: string, origin: string): string {
  return url.startsWith('/') ? `${origin}${url}` : url
}

/** Whether the user's profile counts as complete: nickname, avatar, sex and birthday. */
export function profileComplete(user: StandinUser): boolean {
  const sex = typeof user.sex === 'string' ? user.sex : ''
  return Boolean(user.nickname && user.avatar && (sex === '0' || sex === '1') && user.birthday)
}

interface StoredUpload {
  ossId: string
  fileName: string
}

function text(value: unknown): string {
  return typeof value === 'string' ? value.trim() : typeof value === 'number' ? String(value) : ''
}

export function register(api: StandinApi): void {
  const { state } = api

  const pictureUrl = (name: string) => `${STANDIN_PICTURE_PREFIX}${name}.svg`

  api.route('GET', `${STANDIN_PICTURE_PREFIX}:name`, (ctx) => {
    const name = ctx.params.name.replace(/\.svg$/, '')
    const seed = DEFAULT_AVATARS.find((item) => `default-${item.id}` === name)
    const svg = seed ? avatarSvg(seed) : name === 'cover-hills' ? COVER_SVG : ''
    if (!svg) return new Reply(404, 'not found', { 'Content-Type': 'text/plain' })
    return new Reply(200, Buffer.from(svg), { 'Content-Type': 'image/svg+xml' })
  })

  api.route(
    'GET',
    ApiPath.appDefaultAvatarDefaults,
    (ctx) =>
      ok(
        DEFAULT_AVATARS.map((seed) => ({
          id: seed.id,
          url: absoluteUrl(pictureUrl(`default-${seed.id}`), ctx.origin),
          ...(seed.ossId ? { ossId: seed.ossId } : {}),
          sort: seed.sort,
          status: '0',
        })),
      ),
    { auth: true },
  )

  /** The address an oss id (or an address sent as is) stands for; null when it is unknown. */
  function resolvePicture(value: string, ctx: RouteContext): string | null {
    if (/^https?:\/\//i.test(value)) return value
    const seed = DEFAULT_AVATARS.find((item) => item.ossId === value)
    if (seed) return pictureUrl(`default-${seed.id}`)
    // The Me area's ready-made covers.
    const decor = (state.services.get('decorPicture') as ((ossId: string) => string | null) | undefined)?.(value)
    if (decor) return absoluteUrl(decor, ctx.origin)
    const uploads = state.services.get('uploads') as Map<string, StoredUpload> | undefined
    const upload = uploads?.get(value)
    if (upload) return `${ctx.origin}/standin-files/${upload.ossId}/${encodeURIComponent(upload.fileName)}`
    return null
  }

  api.route(
    'PUT',
    ApiPath.appUserProfileUpdate,
    (ctx) => {
      const user = ctx.user as StandinUser
      const body = ctx.body && typeof ctx.body === 'object' && !Array.isArray(ctx.body) ? (ctx.body as Record<string, unknown>) : {}
      const next: Record<string, unknown> = {}
      if ('nickname' in body) {
        const nickname = text(body.nickname)
        if (!nickname) return fail(400, '昵称不能为空')
        if (Array.from(nickname).length > 30) return fail(400, '昵称不能超过 30 个字')
        next.nickname = nickname
      }
      if ('sex' in body) {
        const sex = text(body.sex)
        if (!['0', '1', '2'].includes(sex)) return fail(400, '性别取值无效')
        next.sex = sex
      }
      if ('birthday' in body) {
        const birthday = body.birthday === null ? '' : text(body.birthday)
        if (birthday && !/^\d{4}-\d{2}-\d{2}$/.test(birthday)) return fail(400, '生日格式无效')
        next.birthday = birthday
      }
      for (const key of ['province', 'city', 'address', 'bio']) if (key in body) next[key] = text(body[key])
      if ('profileTags' in body) {
        if (!Array.isArray(body.profileTags)) return fail(400, '标签格式无效')
        next.profileTags = body.profileTags.map(text).filter(Boolean).slice(0, 4)
      }
      const pictures: [string, string][] = [
        ['avatar', 'avatar'],
        ['profileCardCover', 'profileCardCover'],
        ['momentsCover', 'momentsCover'],
      ]
      for (const [field, target] of pictures) {
        if (!(field in body)) continue
        const url = resolvePicture(text(body[field]), ctx)
        if (!url) return fail(400, '图片不存在或已过期')
        next[target] = url
      }
      Object.assign(user, next)
      // The platform keeps the chat profile in step with the account's own.
      const world = state.services.get('chatWorld') as { registerUser(profile: Record<string, unknown>): unknown } | undefined
      world?.registerUser({
        userID: user.imUserId,
        ...(typeof next.nickname === 'string' ? { nick: next.nickname } : {}),
        ...(typeof next.avatar === 'string' ? { avatar: absoluteUrl(next.avatar, ctx.origin) } : {}),
        ...(typeof next.bio === 'string' ? { selfSignature: next.bio } : {}),
      })
      return ok({})
    },
    { auth: true },
  )
}
