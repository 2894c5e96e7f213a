// Group calls of the platform: the creation permission, and the registry record beside a chat group.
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

export interface BusinessGroup {
  groupNo: string
  imGroupId: string
  groupType: string
  groupName: string
  introduction: string
  faceUrl: string
}

const str = (value: unknown) => (typeof value === 'string' ? value.trim() : typeof value === 'number' ? String(value) : '')

function mapBusinessGroup(raw: unknown): BusinessGroup | null {
  if (!raw || typeof raw !== 'object' || Array.isArray(raw)) return null
  const data = raw as Record<string, unknown>
  return {
    groupNo: str(data.groupNo),
    imGroupId: str(data.imGroupId),
    groupType: str(data.groupType),
    groupName: str(data.groupName),
    introduction: str(data.introduction),
    faceUrl: str(data.faceUrl),
  }
}

async function send(method: 'post' | 'put', path: string, body: Record<string, unknown>, fallback: string): Promise<void> {
  const response = await (method === 'post' ? http.post(path, body) : http.put(path, body))
  check(response.data, fallback)
}

export const groupRepository = {
  async canCreate(): Promise<void> {
    const response = await http.get(ApiPath.appGroupCanCreate)
    check(response.data, '当前账号未开通建群权限')
  },
  async resolveByImGroupId(imGroupId: string): Promise<BusinessGroup | null> {
    const id = imGroupId.trim()
    if (!id) return null
    const response = await http.get(ApiPath.appGroupResolveByImGroupId, { params: { imGroupId: id } })
    return mapBusinessGroup(check(response.data, '查询群资料失败'))
  },
  async detail(imGroupId: string): Promise<Record<string, string> | null> {
    const id = imGroupId.trim()
    if (!id) return null
    const response = await http.get(ApiPath.appGroupDetail, { params: { imGroupId: id } })
    const data = check(response.data, '加载群资料失败')
    if (!data || typeof data !== 'object' || Array.isArray(data)) return null
    return Object.fromEntries(Object.entries(data as Record<string, unknown>).map(([key, value]) => [key, str(value)]))
  },
  async syncProfile(changes: { imGroupId?: string; groupNo?: string; groupName?: string; introduction?: string; faceOssId?: string }): Promise<void> {
    const imGroupId = (changes.imGroupId ?? '').trim()
    const groupNo = (changes.groupNo ?? '').trim()
    if (!imGroupId && !groupNo) throw new Error('群号/groupId不能为空')
    const body: Record<string, unknown> = {}
    if (groupNo) body.groupNo = groupNo
    if (imGroupId) body.imGroupId = imGroupId
    if (changes.groupName !== undefined) body.groupName = changes.groupName
    if (changes.introduction !== undefined) body.introduction = changes.introduction
    if (changes.faceOssId?.trim()) body.faceOssId = changes.faceOssId.trim()
    await send('put', ApiPath.appGroupProfileSync, body, '同步群资料失败')
  },
  async dissolve(imGroupId: string): Promise<void> {
    if (!imGroupId.trim()) throw new Error('groupId不能为空')
    await send('post', ApiPath.appGroupDissolve, { imGroupId: imGroupId.trim() }, '通知解散失败')
  },
  async clearSelfNameCard(imGroupId: string): Promise<void> {
    if (!imGroupId.trim()) throw new Error('groupId不能为空')
    await send('post', ApiPath.appGroupNameCardClear, { imGroupId: imGroupId.trim() }, '清空群昵称失败')
  },
}
