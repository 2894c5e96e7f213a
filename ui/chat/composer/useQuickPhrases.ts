// The composer's quick phrases: the panel behind the toolbar button, the pop-up that a "/" at the start
// of a short one-line text opens, and the management dialog. A phrase is sent as it is (its pictures
// follow as image messages) or filled into the editor for the user to change.
import { computed, reactive, ref, type Ref } from 'vue'
import { toast } from '@/core/toast'
import { downloadPhraseImages } from '../quickPhrases/phraseDownloads'
import { quickPhrasePeerId } from '../quickPhrases/quickPhraseRules'
import type { ComposerEditor } from './useComposerEditor'

/** The longest text ("/" included) that still opens the "/" pop-up. */
export const SLASH_MAX = 21

export interface QuickPhraseOptions {
  conversation: () => { id: string; kind: 'c2c' | 'group'; userId?: string } | null
  /** An official account's conversation offers no phrases. */
  officialPeer: () => boolean
  locked: () => boolean
  editable: () => boolean
  focused: Ref<boolean>
  /** Other pop-ups over the editor: the "/" pop-up gives way to them. */
  emojiOpen: Ref<boolean>
  mentionOpen: () => boolean
  closeMention: () => void
  editor: Pick<ComposerEditor, 'text' | 'setText' | 'focusEnd'>
  blurEditor: () => void
  sendText: (text: string) => void
  sendImages: (files: File[]) => void
  updateDraft: (text: string) => void
}

export function useQuickPhrases(options: QuickPhraseOptions) {
  const { editor, emojiOpen, focused } = options
  const panelOpen = ref(false)
  const manager = reactive({ open: false, role: '' })
  // The text at which the user dismissed the "/" pop-up; it stays closed until the text changes.
  const dismissedSlash = ref<string | null>(null)

  const peer = computed(() => quickPhrasePeerId(options.conversation()))
  const available = computed(() => !!peer.value && !options.officialPeer())
  const slashOpen = computed(() => {
    const text = editor.text.value
    return (
      available.value &&
      options.editable() &&
      focused.value &&
      !panelOpen.value &&
      !emojiOpen.value &&
      !options.mentionOpen() &&
      text.startsWith('/') &&
      !text.includes('\n') &&
      text.length <= SLASH_MAX &&
      text !== dismissedSlash.value
    )
  })
  const slashQuery = computed(() => editor.text.value.slice(1))

  function togglePanel(): void {
    if (!options.editable() || !available.value) return
    if (panelOpen.value) {
      closePanel()
      return
    }
    emojiOpen.value = false
    options.closeMention()
    panelOpen.value = true
    options.blurEditor()
  }

  function closePanel(focus = true): void {
    panelOpen.value = false
    if (focus) editor.focusEnd()
  }

  function dismissSlash(): void {
    dismissedSlash.value = editor.text.value
  }

  async function send(value: string, imageUrls: string[], fromSlash: boolean): Promise<void> {
    if (!options.conversation() || options.locked()) return
    if (value.trim()) options.sendText(value)
    if (fromSlash) {
      options.updateDraft('')
      editor.setText('')
    } else closePanel()
    if (imageUrls.length === 0) return
    try {
      options.sendImages(await downloadPhraseImages(imageUrls))
    } catch (error) {
      toast.error(error instanceof Error && error.message ? error.message : '快捷语图片发送失败')
    }
  }

  function fill(value: string, notice: string | null): void {
    panelOpen.value = false
    editor.setText(value)
    options.updateDraft(editor.text.value)
    editor.focusEnd()
    if (notice) toast.info(notice)
  }

  function openManager(roleType: string): void {
    panelOpen.value = false
    manager.role = roleType
    manager.open = true
  }

  function closeManager(): void {
    manager.open = false
    editor.focusEnd()
  }

  /** Shuts the panel and forgets a dismissed "/", as for a conversation just opened. */
  function reset(): void {
    panelOpen.value = false
    dismissedSlash.value = null
  }

  return { panelOpen, manager, peer, available, slashOpen, slashQuery, togglePanel, closePanel, dismissSlash, send, fill, openManager, closeManager, reset }
}
