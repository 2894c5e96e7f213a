// Recording voice messages in a format phones play: AAC in MP4 where the web view's media recorder offers
// it, otherwise 16-bit mono WAV built here from the raw samples of an audio context.
import type { VoiceAsset } from '@/im'
import { audioDeviceCatalog } from '@/settings'

export const VOICE_TICK_MS = 200
export const VOICE_BLOCK_FRAMES = 4096
export const VOICE_MIN_RATE = 8_000
export const VOICE_DEFAULT_RATE = 44_100
export const VOICE_MAX_MS = 60_000

export const RECORDER_MIME_TYPES = ['audio/mp4;codecs=mp4a.40.2', 'audio/mp4', 'audio/aac', 'audio/mpeg'] as const

export const VOICE_UNSUPPORTED = '当前环境不支持录音'
export const VOICE_NO_PORTABLE_FORMAT = '当前环境无法生成可跨端播放的语音格式，请使用支持 wav 或 aac/m4a 录音的环境'
export const VOICE_NOT_RECORDING = '当前没有正在进行的录音'
export const VOICE_EMPTY = '录音内容为空，请重试'
export const VOICE_STOP_FAILED = '录音结束失败'

export type PreparedVoiceAsset = VoiceAsset

export function voiceExtension(mimeType: string): string {
  const type = String(mimeType ?? '').toLowerCase()
  if (type.includes('mp4') || type.includes('aac')) return 'm4a'
  if (type.includes('wav')) return 'wav'
  if (type.includes('mpeg')) return 'mp3'
  return 'wav'
}

export function voiceErrorText(error: unknown): string {
  const name = (error as { name?: unknown } | null)?.name
  if (name === 'NotAllowedError' || name === 'PermissionDeniedError') return '麦克风权限未开启'
  if (name === 'NotFoundError' || name === 'DevicesNotFoundError') return '未检测到可用麦克风'
  const message = error instanceof Error ? error.message : typeof error === 'string' ? error : ''
  return message.trim() || '录音失败，请重试'
}

export function voiceDurationSeconds(durationMs: number): number {
  return Math.max(1, Math.ceil(Math.max(0, durationMs) / 1000))
}

/** 16-bit mono PCM WAV: the 44-byte RIFF header, then each sample clamped to [-1, 1] and scaled. */
export function encodeWav(samples: Float32Array, sampleRate: number): Uint8Array {
  const out = new Uint8Array(44 + samples.length * 2)
  const view = new DataView(out.buffer)
  const tag = (at: number, text: string) => {
    for (let i = 0; i < 4; i++) out[at + i] = text.charCodeAt(i)
  }
  tag(0, 'RIFF')
  view.setUint32(4, 36 + samples.length * 2, true)
  tag(8, 'WAVE')
  tag(12, 'fmt ')
  view.setUint32(16, 16, true)
  view.setUint16(20, 1, true)
  view.setUint16(22, 1, true)
  view.setUint32(24, sampleRate, true)
  view.setUint32(28, sampleRate * 2, true)
  view.setUint16(32, 2, true)
  view.setUint16(34, 16, true)
  tag(36, 'data')
  view.setUint32(40, samples.length * 2, true)
  for (let i = 0; i < samples.length; i++) {
    const value = Math.max(-1, Math.min(1, Number.isFinite(samples[i]) ? samples[i] : 0))
    view.setInt16(44 + i * 2, Math.round(value < 0 ? value * 32_768 : value * 32_767), true)
  }
  return out
}

export function wavSampleRate(remembered: number): number {
  const rounded = Math.round(remembered)
  return Math.max(VOICE_MIN_RATE, rounded > 0 ? rounded : VOICE_DEFAULT_RATE)
}

/** The prepared recording: the file, the same file with the fields the chat SDK reads, and its facts. */
export function prepareVoiceAsset(blob: Blob, mimeType: string, durationMs: number, now: number, createUrl: (blob: Blob) => string = (b) => URL.createObjectURL(b)): PreparedVoiceAsset {
  const type = mimeType || blob.type || 'audio/wav'
  const extension = voiceExtension(type)
  const fileName = `voice-${now}.${extension}`
  const file = new File([blob], fileName, { type })
  const fileSize = Math.max(1, file.size)
  const localAudioUrl = createUrl(file)
  const duration = Math.max(1, Math.round(durationMs))
  const durationSeconds = voiceDurationSeconds(durationMs)
  // The chat SDK takes the message's seconds as the file's duration floored to whole seconds; handing it
  // the shown seconds keeps the peer's bubble equal to what the recorder panel and our own bubble show.
  Object.assign(file, { duration: durationSeconds * 1000, fileSize, uri: localAudioUrl, tempFilePath: localAudioUrl })
  return {
    file,
    sdkPayloadFile: file,
    fileName,
    fileSize,
    mimeType: file.type || 'audio/wav',
    extension,
    durationMs: duration,
    durationSeconds,
    localAudioUrl,
  }
}

/** The device the recording asks for: the stored preference when the saved catalogue lists it, else the
 *  catalogue's default, else none (any microphone). */
export function preferredMicrophoneId(): string {
  const catalog = audioDeviceCatalog.load()
  return audioDeviceCatalog.effective(audioDeviceCatalog.preferred().microphoneId, catalog)
}

// ---- The recorder ----

export interface VoiceTick {
  durationMs: number
  durationSeconds: number
}

interface ProcessorNodeLike {
  onaudioprocess: ((event: { inputBuffer: { sampleRate: number; getChannelData(channel: number): Float32Array } }) => void) | null
  connect(node: unknown): void
  disconnect(): void
}

export interface VoiceRecorderEnvironment {
  mediaDevices: () => Pick<MediaDevices, 'getUserMedia'> | null
  MediaRecorder: () => (typeof MediaRecorder & { isTypeSupported?(type: string): boolean }) | null
  AudioContext: () => (new () => AudioContext) | null
  now: () => number
  microphoneId: () => string
  createUrl: (blob: Blob) => string
}

const browserEnvironment: VoiceRecorderEnvironment = {
  mediaDevices: () => (typeof navigator !== 'undefined' && navigator.mediaDevices ? navigator.mediaDevices : null),
  MediaRecorder: () => (typeof MediaRecorder !== 'undefined' ? MediaRecorder : null),
  AudioContext: () => {
    const scope = globalThis as unknown as { AudioContext?: new () => AudioContext; webkitAudioContext?: new () => AudioContext }
    return scope.AudioContext ?? scope.webkitAudioContext ?? null
  },
  now: () => Date.now(),
  microphoneId: preferredMicrophoneId,
  createUrl: (blob) => URL.createObjectURL(blob),
}

export function supportedRecorderType(recorder: { isTypeSupported?(type: string): boolean } | null): string {
  if (!recorder?.isTypeSupported) return ''
  return RECORDER_MIME_TYPES.find((type) => recorder.isTypeSupported!(type)) ?? ''
}

export function createVoiceRecorder(options: { onTick: (tick: VoiceTick) => void }, env: VoiceRecorderEnvironment = browserEnvironment) {
  let recording = false
  let stream: MediaStream | null = null
  let recorder: MediaRecorder | null = null
  let chunks: Blob[] = []
  let context: AudioContext | null = null
  let source: MediaStreamAudioSourceNode | null = null
  let processor: ProcessorNodeLike | null = null
  let silence: GainNode | null = null
  let blocks: Float32Array[] = []
  let sampleCount = 0
  let blockRate = 0
  let startedAt = 0
  let ticker: ReturnType<typeof setInterval> | null = null

  const tick = () => {
    const durationMs = Math.max(0, env.now() - startedAt)
    options.onTick({ durationMs, durationSeconds: voiceDurationSeconds(durationMs) })
  }

  function startTicking(): void {
    startedAt = env.now()
    tick()
    ticker = setInterval(tick, VOICE_TICK_MS)
  }

  function stopTicking(): void {
    if (ticker) clearInterval(ticker)
    ticker = null
  }

  function stopTracks(): void {
    for (const track of stream?.getTracks() ?? []) {
      try {
        track.stop()
      } catch {
        // A track that already ended needs nothing.
      }
    }
    stream = null
  }

  function cleanUp(): void {
    stopTicking()
    try {
      processor?.disconnect()
      source?.disconnect()
      silence?.disconnect()
    } catch {
      // Nodes of a closed context are gone already.
    }
    if (processor) processor.onaudioprocess = null
    processor = null
    source = null
    silence = null
    if (context) void context.close().catch(() => {})
    context = null
    stopTracks()
    recorder = null
    chunks = []
    blocks = []
    sampleCount = 0
    blockRate = 0
    recording = false
  }

  async function start(): Promise<void> {
    if (recording) return
    const devices = env.mediaDevices()
    if (!devices?.getUserMedia) throw new Error(VOICE_UNSUPPORTED)
    const deviceId = env.microphoneId()
    const obtained = await devices.getUserMedia({ audio: deviceId ? { deviceId: { exact: deviceId } } : true })
    stream = obtained
    try {
      const Recorder = env.MediaRecorder()
      const type = supportedRecorderType(Recorder)
      if (Recorder && type) {
        chunks = []
        recorder = new Recorder(obtained, { mimeType: type })
        recorder.ondataavailable = (event: BlobEvent) => {
          if (event.data && event.data.size > 0) chunks.push(event.data)
        }
        recorder.start()
      } else {
        const Context = env.AudioContext()
        if (!Context) throw new Error(VOICE_NO_PORTABLE_FORMAT)
        context = new Context()
        if (context.state === 'suspended') await context.resume()
        source = context.createMediaStreamSource(obtained)
        // ScriptProcessorNode is deprecated but everywhere; its blocks are copied as they come.
        processor = context.createScriptProcessor(VOICE_BLOCK_FRAMES, 1, 1) as unknown as ProcessorNodeLike
        silence = context.createGain()
        silence.gain.value = 0
        processor.onaudioprocess = (event) => {
          const data = event.inputBuffer.getChannelData(0)
          blocks.push(new Float32Array(data))
          sampleCount += data.length
          blockRate = event.inputBuffer.sampleRate || blockRate
        }
        source.connect(processor as unknown as AudioNode)
        processor.connect(silence)
        silence.connect(context.destination)
      }
      recording = true
      startTicking()
    } catch (error) {
      cleanUp()
      throw error
    }
  }

  async function stop(): Promise<PreparedVoiceAsset> {
    if (!recording) throw new Error(VOICE_NOT_RECORDING)
    if (context) {
      stopTicking()
      const durationMs = Math.max(1, env.now() - startedAt)
      if (sampleCount === 0) {
        cleanUp()
        throw new Error(VOICE_EMPTY)
      }
      const samples = new Float32Array(sampleCount)
      let at = 0
      for (const block of blocks) {
        samples.set(block, at)
        at += block.length
      }
      const rate = wavSampleRate(blockRate || context.sampleRate)
      const bytes = encodeWav(samples, rate)
      const now = env.now()
      cleanUp()
      return prepareVoiceAsset(new Blob([bytes as BlobPart], { type: 'audio/wav' }), 'audio/wav', durationMs, now, env.createUrl)
    }
    const active = recorder
    if (!active || active.state !== 'recording') {
      cleanUp()
      throw new Error(VOICE_NOT_RECORDING)
    }
    await new Promise<void>((resolve, reject) => {
      active.onstop = () => resolve()
      active.onerror = () => reject(new Error(VOICE_STOP_FAILED))
      active.stop()
    }).catch((error) => {
      cleanUp()
      throw error
    })
    stopTicking()
    const durationMs = Math.max(1, env.now() - startedAt)
    const type = active.mimeType || chunks[0]?.type || 'audio/mp4'
    const collected = chunks
    if (collected.length === 0 || collected.every((chunk) => chunk.size === 0)) {
      cleanUp()
      throw new Error(VOICE_EMPTY)
    }
    const blob = new Blob(collected, { type })
    const now = env.now()
    cleanUp()
    return prepareVoiceAsset(blob, type, durationMs, now, env.createUrl)
  }

  function cancel(): void {
    try {
      if (recorder && recorder.state !== 'inactive') recorder.stop()
    } catch {
      // Stopping a recorder that already failed is not an error here.
    }
    cleanUp()
  }

  return {
    start,
    stop,
    cancel,
    dispose: cleanUp,
    isRecording: () => recording,
  }
}

export type VoiceRecorder = ReturnType<typeof createVoiceRecorder>

// ---- Bars of a voice bubble ----

export const VOICE_BAR_HEIGHTS = [4, 8, 12, 16, 8, 12, 4] as const

export function voiceBarCount(seconds: number): number {
  const value = Math.max(0, Number(seconds) || 0)
  return Math.min(17, Math.max(7, 7 + Math.ceil(value / 4)))
}

export function voiceBarHeights(seconds: number): number[] {
  return Array.from({ length: voiceBarCount(seconds) }, (_, i) => VOICE_BAR_HEIGHTS[i % VOICE_BAR_HEIGHTS.length])
}
