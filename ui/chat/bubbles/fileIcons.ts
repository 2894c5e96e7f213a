// The drawn symbol of each file kind of `fileIconOf`, shared by the file bubble and the quote preview.
import { AudioLines, Brush, FileArchive, FileCode, FileImage, FileSpreadsheet, FileText, FileType, FileVideo, Presentation } from '@lucide/vue'
import type { Component } from 'vue'
import type { FileIcon } from './bubbleRules'

export const FILE_ICON_COMPONENTS: Record<FileIcon['icon'], Component> = {
  'file-document': FileType,
  'file-image': FileImage,
  'file-text': FileText,
  presentation: Presentation,
  'file-spreadsheet': FileSpreadsheet,
  'file-archive': FileArchive,
  brush: Brush,
  'audio-lines': AudioLines,
  'file-video': FileVideo,
  'file-code': FileCode,
}
