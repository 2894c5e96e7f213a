// Comments arrive as one flat list of top-level comments and replies. The detail shows them as threads:
// each root with its replies in order. A reply whose root is not loaded (deleted, or on a later page) is
// shown as a root itself, so no reply is ever hidden.
import type { CommunityComment } from './communityRecords'

export interface CommentThreads {
  roots: CommunityComment[]
  repliesOf: Map<string, CommunityComment[]>
}

export function threadComments(comments: readonly CommunityComment[]): CommentThreads {
  const known = new Set<string>()
  for (const comment of comments) if (!comment.replyCommentId) known.add(comment.id)
  const roots: CommunityComment[] = []
  const repliesOf = new Map<string, CommunityComment[]>()
  for (const comment of comments) {
    if (!comment.replyCommentId) {
      roots.push(comment)
      continue
    }
    const rootId = comment.rootId
    if (rootId && rootId !== comment.id && known.has(rootId)) {
      const list = repliesOf.get(rootId)
      if (list) list.push(comment)
      else repliesOf.set(rootId, [comment])
      continue
    }
    // The root is missing: every such reply stands as a root of its own.
    roots.push(comment)
  }
  return { roots, repliesOf }
}
