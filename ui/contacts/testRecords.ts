// Test helper of the contacts area: a follow relation with every flag off and every text empty, but for
// the fields a test names.
import type { FollowRelation } from './types'

export function followRelation(over: Partial<FollowRelation> = {}): FollowRelation {
  return {
    userId: '1',
    imUserId: '',
    username: '',
    nickname: '',
    avatar: '',
    following: false,
    followedBy: false,
    mutual: false,
    blocked: false,
    remark: '',
    care: false,
    official: false,
    ...over,
  }
}
