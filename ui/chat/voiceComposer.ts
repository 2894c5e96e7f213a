// The composer's voice mode as the home view runs it: open and close the panel, record, stop, send, record
// again. The composer only shows the state and reports the user's choices; recording and sending happen
// here. Leaving the window while recording cancels the recording but keeps the panel open.
import { ref } from 'vue'
import { VOICE_MAX_MS, voiceErrorText, type PreparedVoiceAsset, type VoiceRecorder, type VoiceTick } from './voiceRecorder'

export type VoiceComposerState = 'text' | 'voiceIdle' | 'voiceRecording' | 'voiceReady'

export interface VoiceComposerDeps {
  createRecorder: (options: { onTick: (tick: VoiceTick) => void }) => VoiceRecorder
  requestPermission: () => Promise<{ granted: boolean; message: string }>
  conversation: () => { id: string; kind: 'c2c' | 'group'; userId?: string } | null
  stopTyping: (conversationId: string, userId: string) => void
  send: (asset: PreparedVoiceAsset) => Promise<boolean>
  revoke: (url: string) => void
  showError: (text: string) => void
  setTimeout?: (fn: () => void, ms: number) => unknown
  clearTimeout?: (handle: unknown) => void
}

export function createVoiceComposer(deps: VoiceComposerDeps) {
  const state = ref<VoiceComposerState>('text')
  const durationSeconds = ref(0)
  let prepared: PreparedVoiceAsset | null = null
  let recorder: VoiceRecorder | null = null
  let autoStop: unknown = null
  let sending = false
  const later = deps.setTimeout ?? ((fn, ms) => setTimeout(fn, ms))
  const cancelLater = deps.clearTimeout ?? ((handle) => clearTimeout(handle as ReturnType<typeof setTimeout>))

  function theRecorder(): VoiceRecorder {
    recorder ??= deps.createRecorder({ onTick: (tick) => (durationSeconds.value = tick.durationSeconds) })
    return recorder
  }

  function clearAutoStop(): void {
    if (autoStop !== null) cancelLater(autoStop)
    autoStop = null
  }

  function discard(revoke: boolean): void {
    if (prepared && revoke) deps.revoke(prepared.localAudioUrl)
    prepared = null
  }

  async function permitted(): Promise<boolean> {
    const answer = await deps.requestPermission().catch(() => ({ granted: false, message: '' }))
    if (answer.granted) return true
    deps.showError(answer.message || '需要麦克风权限')
    return false
  }

  /** Cancels any recording and drops a prepared one; the panel closes unless `keepMode`. */
  function leave(keepMode = false): void {
    clearAutoStop()
    recorder?.cancel()
    discard(true)
    durationSeconds.value = 0
    state.value = keepMode ? 'voiceIdle' : 'text'
  }

  async function open(): Promise<void> {
    if (!deps.conversation()) return
    if (state.value !== 'text') {
      leave()
      return
    }
    if (!(await permitted())) return
    durationSeconds.value = 0
    state.value = 'voiceIdle'
  }

  async function toggle(): Promise<void> {
    const conversation = deps.conversation()
    if (!conversation) return
    if (state.value === 'text') state.value = 'voiceIdle'
    if (state.value === 'voiceReady') {
      discard(true)
      state.value = 'voiceIdle'
      return
    }
    if (state.value === 'voiceIdle') {
      if (!(await permitted())) return
      discard(true)
      durationSeconds.value = 0
      try {
        await theRecorder().start()
      } catch (error) {
        state.value = 'voiceIdle'
        deps.showError(voiceErrorText(error))
        return
      }
      state.value = 'voiceRecording'
      if (conversation.kind === 'c2c' && conversation.userId) deps.stopTyping(conversation.id, conversation.userId)
      clearAutoStop()
      autoStop = later(() => void stopAtLimit(), VOICE_MAX_MS)
      return
    }
    if (state.value === 'voiceRecording') {
      clearAutoStop()
      try {
        const asset = await theRecorder().stop()
        prepared = asset
        durationSeconds.value = asset.durationSeconds
        state.value = 'voiceReady'
      } catch (error) {
        recorder?.cancel()
        durationSeconds.value = 0
        state.value = 'voiceIdle'
        deps.showError(voiceErrorText(error))
      }
    }
  }

  async function stopAtLimit(): Promise<void> {
    autoStop = null
    if (state.value !== 'voiceRecording' || !recorder?.isRecording()) return
    await toggle()
    if ((state.value as VoiceComposerState) === 'voiceReady' && prepared) await send()
  }

  async function send(): Promise<void> {
    const asset = prepared
    if (!asset || state.value !== 'voiceReady' || sending) return
    sending = true
    try {
      const sent = await deps.send(asset)
      if (!sent || prepared !== asset) return
      // The sent message still plays the local copy until the upload's address replaces it.
      discard(false)
      durationSeconds.value = 0
      state.value = 'voiceIdle'
    } finally {
      sending = false
    }
  }

  function rerecord(): void {
    discard(true)
    durationSeconds.value = 0
    state.value = 'voiceIdle'
  }

  /** The window lost the focus or the page was hidden: a recording stops and is thrown away. */
  function windowLeft(): void {
    if (state.value === 'voiceRecording') leave(true)
  }

  function conversationChanged(): void {
    if (state.value === 'text' && !prepared) return
    leave()
  }

  function dispose(): void {
    clearAutoStop()
    recorder?.dispose()
    recorder = null
    discard(true)
    durationSeconds.value = 0
    state.value = 'text'
  }

  return {
    state,
    durationSeconds,
    open,
    close: () => leave(),
    toggle,
    send,
    rerecord,
    windowLeft,
    conversationChanged,
    dispose,
    prepared: () => prepared,
  }
}

export type VoiceComposer = ReturnType<typeof createVoiceComposer>
