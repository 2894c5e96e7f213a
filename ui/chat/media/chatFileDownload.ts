// A chat file (a file bubble or a quoted file) handed to the shared download: the chat service finds its
// address, name and size first, wherever the message keeps them.
import { imService, type ChatMessage } from '@/im'
import { fileDisplayName } from '../messageModel'
import { requestFileDownload } from './useFileDownload'

export async function downloadChatFile(message: ChatMessage): Promise<void> {
  const source = await imService.resolveFileDownloadSource(message).catch(() => null)
  requestFileDownload({
    url: source?.url ?? '',
    fileName: source?.fileName || fileDisplayName(message),
    fileSize: source?.fileSize || message.fileSize,
  })
}
