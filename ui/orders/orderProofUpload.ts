// Sending proof screenshots: each picked file is uploaded once (a weak map keeps the file id a file's
// upload returned, so a retry after a failed attach uploads nothing twice), then the ids are attached to
// the order in the order picked. Proofs are never deleted or replaced.
import { ApiError } from '@/core/envelope'
import { uploadRepository, type UploadResult } from '@/core/repositories/uploadRepository'
import type { ServiceOrder } from './serviceOrder'
import { serviceOrderRepository } from './serviceOrderRepository'
import { MAX_PROOFS_PER_PHASE, ownProofsOfPhase, proofKindLabel } from './serviceOrderRules'

export const PROOF_PICTURE_LIMIT_BYTES = 10 * 1024 * 1024

export interface ProofUploadDeps {
  uploadFile(file: File): Promise<UploadResult>
  uploadProof(order: ServiceOrder, kind: string, ossIds: string[]): Promise<ServiceOrder>
}

const defaultDeps: ProofUploadDeps = {
  uploadFile: (file) => uploadRepository.uploadFile(file),
  uploadProof: (order, kind, ids) => serviceOrderRepository.uploadProof(order, kind, ids),
}

const uploadedIds = new WeakMap<File, string>()

/** How many more screenshots the viewer may add to the phase of this kind. */
export function proofRoom(order: ServiceOrder, kind: string): number {
  return Math.max(0, MAX_PROOFS_PER_PHASE - ownProofsOfPhase(order, kind).length)
}

/** Uploads and attaches the files; answers the success text and the updated order. */
export async function uploadOrderProofs(order: ServiceOrder, kind: string, files: File[], deps: ProofUploadDeps = defaultDeps): Promise<{ text: string; order: ServiceOrder }> {
  const label = proofKindLabel(kind)
  const room = proofRoom(order, kind)
  if (files.length > room) throw new ApiError(room === 0 ? `${label}已传满 ${MAX_PROOFS_PER_PHASE} 张` : `${label}最多 ${MAX_PROOFS_PER_PHASE} 张，还能再传 ${room} 张`)
  const ids: string[] = []
  for (const file of files) {
    let id = uploadedIds.get(file)
    if (!id) {
      const result = await deps.uploadFile(file)
      if (!result.ossId) throw new ApiError('服务凭证上传失败，请重试')
      id = result.ossId
      uploadedIds.set(file, id)
    }
    ids.push(id)
  }
  const updated = await deps.uploadProof(order, kind, ids)
  return { text: files.length > 1 ? `${label}已上传 ${files.length} 张` : `${label}已上传`, order: updated }
}

export interface ProofPickOutcome {
  accepted: File[]
  /** Notices for the user, in order ("只能上传图片", …). */
  notices: string[]
}

/**
 * Which newly offered files join the picked ones: images only, each at most 10 MB, and no more than the
 * phase's room (9 minus submitted minus already picked); the first ones stay.
 */
export function acceptProofFiles(files: readonly File[], label: string, submitted: number, picked: number): ProofPickOutcome {
  const notices: string[] = []
  const images = files.filter((file) => file.type.startsWith('image/'))
  if (images.length < files.length) notices.push('只能上传图片')
  const small = images.filter((file) => file.size <= PROOF_PICTURE_LIMIT_BYTES)
  if (small.length < images.length) notices.push('单张图片不能超过10MB')
  const room = Math.max(0, MAX_PROOFS_PER_PHASE - submitted - picked)
  if (small.length > 0 && room === 0) {
    notices.push(`${label}最多 ${MAX_PROOFS_PER_PHASE} 张`)
    return { accepted: [], notices }
  }
  if (small.length > room) notices.push(`最多 ${MAX_PROOFS_PER_PHASE} 张，多出的 ${small.length - room} 张没有加入`)
  return { accepted: small.slice(0, room), notices }
}
