// Dressing up with one click: the shown record changes at once, the server is told, and a failure puts
// the record back. Only one apply runs at a time; a cover is sent only by an all-digit storage id.
import { errorMessage } from '@/core/envelope'
import type { ProfileUpdate } from '../profile/profileUpdateRepository'

export type DecorField = 'avatar' | 'momentsCover' | 'profileCardCover'

export interface DecorChoice {
  field: DecorField
  id: string
  url: string
  ossId: string | null
}

export interface DecorApplyDeps {
  update: (update: ProfileUpdate) => Promise<Record<string, unknown>>
  success: (text: string) => void
  error: (text: string) => void
}

const SUCCESS: Record<DecorField, string> = { avatar: '头像已更新', momentsCover: '社区封面已更新', profileCardCover: '资料卡封面已更新' }

/** Two URLs name the same picture when they are equal without query and fragment. */
export function sameUrl(a: string | null | undefined, b: string | null | undefined): boolean {
  if (!a || !b) return false
  const strip = (url: string) => url.split(/[?#]/)[0]
  return strip(a) === strip(b)
}

export function decorUpdate(choice: DecorChoice): ProfileUpdate | null {
  if (choice.field === 'avatar') return { avatarOssId: choice.ossId || choice.url }
  if (!choice.ossId || !/^\d+$/.test(choice.ossId)) return null
  return choice.field === 'momentsCover' ? { momentsCoverOssId: choice.ossId } : { profileCardCoverOssId: choice.ossId }
}

export function createDecorApplier(deps: DecorApplyDeps) {
  let applying: string | null = null
  return {
    get applying(): string | null {
      return applying
    },
    /** Applies a choice to `record`; answers the record to show afterwards, or null when nothing was done. */
    async apply(record: Record<string, unknown>, choice: DecorChoice, commit: (next: Record<string, unknown>) => void): Promise<boolean> {
      if (applying) return false
      const update = decorUpdate(choice)
      if (!update) {
        deps.error('该封面资源无效')
        return false
      }
      applying = choice.id
      const before = { ...record }
      commit({ ...record, [choice.field]: choice.url })
      try {
        const answered = await deps.update(update)
        commit({ ...before, ...answered, [choice.field]: choice.url })
        deps.success(SUCCESS[choice.field])
        return true
      } catch (error) {
        commit(before)
        deps.error(errorMessage(error, '更新个人资料失败'))
        return false
      } finally {
        applying = null
      }
    },
  }
}
