// Group calls of the platform. So far only the creation permission the home view asks for.
import { ApiPath } from '@/core/apiPath'
import { asObject } from '@/core/envelope'
import { http } from '@/core/http'

/** Fails with `msg` whenever it is a text (even empty), else with the fallback. */
function check(raw: unknown, fallback: string): unknown {
  const envelope = asObject(raw)
  const code = envelope?.code
  const numeric = typeof code === 'number' ? code : typeof code === 'string' && /^\s*-?\d+\s*$/.test(code) ? Number.parseInt(code, 10) : -1
  if (numeric === 200 || numeric === 0) return envelope?.data
  throw new Error(envelope && typeof envelope.msg === 'string' ? envelope.msg : fallback)
}

export const groupRepository = {
  async canCreate(): Promise<void> {
    const response = await http.get(ApiPath.appGroupCanCreate)
    check(response.data, '当前账号未开通建群权限')
  },
}
