// The platform's business registry of groups: the creation permission, the record kept beside each chat
// group (its number, type, full notice and introduction, invite link and stored avatar), and the calls
// that keep the registry in step with the chat service.
import { ApiPath } from '@/core/apiPath'
import { asObject } from '@/core/envelope'
import { http } from '@/core/http'
import { groupNumberFromInput } from './groups/groupRules'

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

export interface GroupDetail {
  groupNo: string
  imGroupId: string
  groupType: string
  introduction: string
  notification: string
  notificationUpdateUserId: string
  notificationUpdateTime: string
  inviteUrl: string
}

/** What the registry stored, and the summary the chat service is to hold. */
export interface SavedGroupText {
  text: string
  imSummary: string
}

export interface GroupCreateInput {
  groupName: string
  memberUserIds: string[]
  faceOssId?: string
  isPublic?: boolean
  gameId?: string
}

const str = (value: unknown) => (typeof value === 'string' ? value.trim() : typeof value === 'number' ? String(value) : '')

const objectOf = (raw: unknown) => (raw && typeof raw === 'object' && !Array.isArray(raw) ? (raw as Record<string, unknown>) : null)

/** The number, chat id and kind every group record of the registry carries. */
const groupKeys = (data: Record<string, unknown>) => ({ groupNo: str(data.groupNo), imGroupId: str(data.imGroupId), groupType: str(data.groupType) })

function mapBusinessGroup(raw: unknown): BusinessGroup | null {
  const data = objectOf(raw)
  if (!data) return null
  return {
    ...groupKeys(data),
    groupName: str(data.groupName),
    introduction: str(data.introduction),
    faceUrl: str(data.faceUrl),
  }
}

function mapDetail(raw: unknown): GroupDetail | null {
  const data = objectOf(raw)
  if (!data) return null
  return {
    ...groupKeys(data),
    introduction: str(data.introduction),
    notification: str(data.notification),
    notificationUpdateUserId: str(data.notificationUpdateUserId),
    notificationUpdateTime: str(data.notificationUpdateTime),
    inviteUrl: str(data.inviteUrl),
  }
}

function mapSavedText(raw: unknown): SavedGroupText {
  const data = objectOf(raw) ?? {}
  return { text: typeof data.text === 'string' ? data.text : '', imSummary: typeof data.imSummary === 'string' ? data.imSummary : '' }
}

async function saveText(path: string, imGroupId: string, text: string, fallback: string): Promise<SavedGroupText> {
  const id = imGroupId.trim()
  if (!id) throw new Error('groupId不能为空')
  const response = await http.put(path, { imGroupId: id, text: String(text ?? '').trim() })
  return mapSavedText(check(response.data, fallback))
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
  async create(input: GroupCreateInput): Promise<BusinessGroup> {
    const body: Record<string, unknown> = { groupType: 'Community', groupName: input.groupName, memberUserIds: [...input.memberUserIds] }
    if (input.faceOssId?.trim()) body.faceOssId = input.faceOssId.trim()
    if (input.isPublic) {
      body.isPublic = true
      if (input.gameId?.trim()) body.gameId = input.gameId.trim()
    }
    const response = await http.post(ApiPath.appGroupCreate, body)
    const group = mapBusinessGroup(check(response.data, '创建群聊失败'))
    if (!group?.imGroupId) throw new Error('创建群聊失败')
    return group
  },
  /** The group of a typed number or an invite link; null for an empty number or none found. */
  async resolve(input: string): Promise<BusinessGroup | null> {
    const groupNo = groupNumberFromInput(input)
    if (!groupNo) return null
    const response = await http.get(ApiPath.appGroupResolve, { params: { groupNo } })
    return mapBusinessGroup(check(response.data, '查询群资料失败'))
  },
  async resolveByImGroupId(imGroupId: string): Promise<BusinessGroup | null> {
    const id = imGroupId.trim()
    if (!id) return null
    const response = await http.get(ApiPath.appGroupResolveByImGroupId, { params: { imGroupId: id } })
    return mapBusinessGroup(check(response.data, '查询群资料失败'))
  },
  async detail(imGroupId: string): Promise<GroupDetail | null> {
    const id = imGroupId.trim()
    if (!id) return null
    const response = await http.get(ApiPath.appGroupDetail, { params: { imGroupId: id } })
    return mapDetail(check(response.data, '加载群资料失败'))
  },
  saveNotice(imGroupId: string, text: string): Promise<SavedGroupText> {
    return saveText(ApiPath.appGroupNotice, imGroupId, text, '保存群公告失败')
  },
  saveIntroduction(imGroupId: string, text: string): Promise<SavedGroupText> {
    return saveText(ApiPath.appGroupIntroduction, imGroupId, text, '保存群简介失败')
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
