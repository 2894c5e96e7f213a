// The chat area's own REST calls: the forbidden-word list with its version, so that an unchanged list
// is not sent again.
import { ApiPath } from '../../ui/core/apiPath'
import { ok, type StandinApi } from '../api'

interface ImArea {
  version: string
  words: string[]
  tip: string
}

function seed(): ImArea {
  return { version: 'fw-1', words: ['vx', 'weixin', '微信', 'qq号', '加我'], tip: '请保持平台内沟通，谨防受骗，如有违规请' }
}

export function register(api: StandinApi): void {
  const { state } = api
  const area = seed()
  state.areas.set('im', area)
  state.onReset('im', () => Object.assign(area, seed()))

  api.route('GET', ApiPath.imForbiddenWords, (ctx) => {
    const known = ctx.query.get('version') ?? ''
    const changed = known !== area.version
    return ok({ version: area.version, changed, words: changed ? area.words : [], tip: area.tip })
  }, { auth: true })

  /** {words?, tip?}: a new list (and version) for tests. */
  api.control('im-forbidden-words', (body) => {
    if (Array.isArray(body.words)) {
      area.words = body.words.map((word) => String(word))
      area.version = `fw-${Date.now()}`
    }
    if (typeof body.tip === 'string') area.tip = body.tip
    return { version: area.version, words: area.words }
  })
}
