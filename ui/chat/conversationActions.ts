// The conversation actions of the list's row menu and the chat header's "more" menu: pin, mute, clear,
// delete, leave or dissolve a group, and the relation actions on the peer of a one-to-one chat.
import type { ImService } from '@/im'
import type { DangerDialog } from './dangerDialog'
import type { Notifier } from './messageActions'

export interface ConversationActionRow {
  id: string
  kind: 'c2c' | 'group'
  userId?: string
  title?: string
}

export interface Relation {
  userId: string
  remark?: string
}

export interface ConversationActionDeps {
  ops: () => Pick<ImService, 'pinConversation' | 'deleteConversation' | 'clearHistoryMessage' | 'quitGroup' | 'setConversationMuted'>
  /** The home frame's mute operation (holds back attention, sets the SDK's remind type, tells the server). */
  mute(target: { conversationId: string; kind: 'c2c' | 'group'; userId: string }, muted: boolean): Promise<void>
  groups: { dissolve(imGroupId: string): Promise<void> }
  follow: {
    follow(userId: string): Promise<void>
    unfollow(userId: string): Promise<void>
    setCare(userId: string, care: boolean): Promise<void>
    updateRemark(userId: string, remark: string): Promise<void>
    block(userId: string): Promise<void>
    unblock(userId: string): Promise<void>
  }
  relations: {
    requireRelation(imUserId: string): Promise<Relation>
    refreshAfterRelationChange(imUserId: string): Promise<void>
    isFollowing(imUserId: string): boolean
    friendRemark(imUserId: string): string
  }
  state: {
    rows(): readonly ConversationActionRow[]
    openId(): string
    /** The cache entry becomes empty and counts as loaded (shown at once when open). */
    clearEntry(id: string): void
    dropEntry(id: string): void
    closeOpen(): void
    refreshList(delayMs: number): void
    reloadGroups(delayMs: number): void
  }
  openRemarkDialog(request: { initialRemark: string; title: string; save(remark: string): Promise<boolean> }): void
  dialog: DangerDialog
  notify: Notifier
}

function errorText(error: unknown, fallback: string): string {
  if (error instanceof Error && error.message.trim()) return error.message
  return fallback
}

export function createConversationActions(deps: ConversationActionDeps) {
  const { state, notify, dialog } = deps

  const rowOf = (id: string) => state.rows().find((row) => row.id === id) ?? null

  /** The open one-to-one chat with a peer, for the actions that work on "the open chat". */
  function openPeer(): { row: ConversationActionRow; peer: string } | null {
    const row = rowOf(state.openId())
    const peer = row?.kind === 'c2c' ? (row.userId ?? '').trim() : ''
    return row && peer ? { row, peer } : null
  }

  function dropConversation(id: string): void {
    state.dropEntry(id)
    if (state.openId() === id) state.closeOpen()
  }

  async function relationAction(run: (userId: string, peer: string) => Promise<void>, success: string, fallback = '操作失败'): Promise<void> {
    const open = openPeer()
    if (!open) return
    try {
      const relation = await deps.relations.requireRelation(open.peer)
      await run(relation.userId, open.peer)
      await deps.relations.refreshAfterRelationChange(open.peer)
      notify.success(success)
    } catch (error) {
      notify.error(errorText(error, fallback))
    }
  }

  async function perform(action: string, conversationId: string, options: { unfollowUserId?: string; onUnfollowed?: () => void } = {}): Promise<void> {
    const id = String(conversationId ?? '').trim()
    if (!id) return
    switch (action) {
      case 'pin':
      case 'unpin':
        try {
          await deps.ops().pinConversation(id, action === 'pin')
          state.refreshList(80)
        } catch (error) {
          notify.error(errorText(error, '操作失败'))
        }
        return
      case 'mute':
      case 'unmute': {
        const row = rowOf(id)
        if (!row) return
        try {
          await deps.mute({ conversationId: row.id, kind: row.kind, userId: row.userId ?? '' }, action === 'mute')
          state.refreshList(80)
        } catch (error) {
          notify.error(errorText(error, '操作失败'))
        }
        return
      }
      case 'clear':
        dialog.ask({ kind: 'clear-conversation', title: '清空聊天记录', message: '确定清空这个会话的聊天记录吗？', confirmText: '清空' }, async () => {
          try {
            await deps.ops().clearHistoryMessage(id)
            state.clearEntry(id)
            state.refreshList(120)
            notify.success('聊天记录已清空')
            return true
          } catch (error) {
            notify.error(errorText(error, '操作失败'))
            return false
          }
        })
        return
      case 'delete':
        dialog.ask({ kind: 'delete-conversation', title: '删除会话', message: '确定删除这个会话吗？', confirmText: '删除' }, async () => {
          await deps.ops().deleteConversation(id)
          dropConversation(id)
          state.refreshList(80)
          return true
        })
        return
      case 'quit-group':
      case 'dismiss-group': {
        const groupId = id.replace(/^GROUP/i, '')
        try {
          if (action === 'quit-group') await deps.ops().quitGroup(groupId)
          else await deps.groups.dissolve(groupId)
        } catch (error) {
          notify.error(errorText(error, '操作失败'))
          return
        }
        await deps
          .ops()
          .deleteConversation(id)
          .catch((error: unknown) => console.warn('[conversation] delete after leaving failed', error))
        dropConversation(id)
        state.reloadGroups(80)
        state.refreshList(80)
        notify.success('操作成功')
        return
      }
      case 'follow':
        return relationAction((userId) => deps.follow.follow(userId), '已关注')
      case 'set-care':
        return relationAction((userId) => deps.follow.setCare(userId, true), '已添加密友')
      case 'unset-care':
        return relationAction((userId) => deps.follow.setCare(userId, false), '已取消密友')
      case 'uncare': {
        const peer = (rowOf(id)?.userId ?? '').trim() || id.replace(/^C2C/i, '')
        let relation: Relation
        try {
          relation = await deps.relations.requireRelation(peer)
        } catch {
          notify.error('密友资料尚未同步，请稍后重试')
          return
        }
        try {
          await deps.follow.setCare(relation.userId, false)
          await deps.relations.refreshAfterRelationChange(peer)
          notify.success('已取消密友')
        } catch (error) {
          notify.error(errorText(error, '操作失败'))
        }
        return
      }
      case 'unfollow': {
        const peer = options.unfollowUserId || openPeer()?.peer || ''
        if (!peer) return
        dialog.ask({ kind: 'unfollow', title: '取消关注', message: '取消后将不再是互相关注，可随时重新关注。', confirmText: '取消关注' }, async () => {
          try {
            const relation = await deps.relations.requireRelation(peer)
            await deps.follow.unfollow(relation.userId)
            await deps.relations.refreshAfterRelationChange(peer)
            options.onUnfollowed?.()
            notify.success('已取消关注')
            return true
          } catch (error) {
            notify.error(errorText(error, '取消关注失败'))
            return false
          }
        })
        return
      }
      case 'set-remark': {
        const open = openPeer()
        if (!open || !deps.relations.isFollowing(open.peer)) return
        let current = ''
        try {
          current = (await deps.relations.requireRelation(open.peer)).remark ?? ''
        } catch {
          current = ''
        }
        deps.openRemarkDialog({
          initialRemark: current || deps.relations.friendRemark(open.peer),
          title: open.row.title ?? '',
          save: async (remark) => {
            try {
              const relation = await deps.relations.requireRelation(open.peer)
              await deps.follow.updateRemark(relation.userId, remark.trim())
              await deps.relations.refreshAfterRelationChange(open.peer)
              state.refreshList(80)
              notify.success('备注已更新')
              return true
            } catch (error) {
              notify.error(errorText(error, '设置备注失败'))
              return false
            }
          },
        })
        return
      }
      case 'block': {
        const open = openPeer()
        if (!open) return
        try {
          await deps
            .ops()
            .setConversationMuted({ conversationId: open.row.id, kind: 'c2c', userId: open.peer }, false)
            .catch(() => {})
          const relation = await deps.relations.requireRelation(open.peer)
          await deps.follow.block(relation.userId)
          await deps.ops().deleteConversation(open.row.id)
          await deps.relations.refreshAfterRelationChange(open.peer)
          dropConversation(open.row.id)
          state.refreshList(80)
          notify.success('操作成功')
        } catch (error) {
          notify.error(errorText(error, '拉黑失败'))
        }
        return
      }
      case 'unblock':
        return relationAction(
          async (userId) => {
            await deps.follow.unblock(userId)
            state.refreshList(80)
          },
          '操作成功',
          '取消拉黑失败',
        )
      default:
        return
    }
  }

  return { perform }
}
