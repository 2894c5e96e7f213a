// Opens the private chat with the applicant behind an application, for the application's detail and for
// the file of a provider who came through one. The server names the chat's peer; a second click while
// that answer is awaited is ignored.
import { ref, type Ref } from 'vue'
import { toast } from '@/core/toast'
import { isForbiddenFailure, workbenchErrorText } from '../workbenchFailure'
import { hrWorkbenchRepository } from './hrWorkbenchRepository'

export interface ApplicantChatOptions {
  /** Opens the chat with the peer the server named. */
  onOpen: (imUserId: string) => void
  /** Called for a 403 answer, in place of an error toast. */
  onForbidden: () => void
}

export interface ApplicantChat {
  /** True while the chat's peer is being asked for. */
  contacting: Ref<boolean>
  openChat: (applicationId: string) => Promise<void>
}

export function useApplicantChat(options: ApplicantChatOptions): ApplicantChat {
  const contacting = ref(false)

  async function openChat(applicationId: string): Promise<void> {
    if (contacting.value) return
    contacting.value = true
    try {
      const target = await hrWorkbenchRepository.imTarget(applicationId)
      options.onOpen(target.imUserId)
    } catch (error) {
      if (isForbiddenFailure(error)) options.onForbidden()
      else toast.error(workbenchErrorText(error, '获取申请人会话目标失败'))
    } finally {
      contacting.value = false
    }
  }

  return { contacting, openChat }
}
