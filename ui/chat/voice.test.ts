import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { createVoiceComposer, type VoiceComposerDeps } from './voiceComposer'
import {
  createVoiceRecorder,
  encodeWav,
  prepareVoiceAsset,
  voiceBarCount,
  voiceBarHeights,
  voiceErrorText,
  voiceExtension,
  wavSampleRate,
  type PreparedVoiceAsset,
  type VoiceRecorderEnvironment,
} from './voiceRecorder'

describe('WAV encoding', () => {
  it('writes the 44-byte header and clamps samples to 16 bits', () => {
    const bytes = encodeWav(new Float32Array([0, 1, -1, 2, -2, 0.5, Number.NaN]), 16_000)
    const view = new DataView(bytes.buffer)
    const text = (at: number) => String.fromCharCode(...bytes.subarray(at, at + 4))
    expect([text(0), text(8), text(12), text(36)]).toEqual(['RIFF', 'WAVE', 'fmt ', 'data'])
    expect(bytes.length).toBe(44 + 14)
    expect({
      riff: view.getUint32(4, true),
      fmtSize: view.getUint32(16, true),
      format: view.getUint16(20, true),
      channels: view.getUint16(22, true),
      rate: view.getUint32(24, true),
      byteRate: view.getUint32(28, true),
      align: view.getUint16(32, true),
      bits: view.getUint16(34, true),
      data: view.getUint32(40, true),
    }).toEqual({ riff: 36 + 14, fmtSize: 16, format: 1, channels: 1, rate: 16_000, byteRate: 32_000, align: 2, bits: 16, data: 14 })
    expect(Array.from({ length: 7 }, (_, i) => view.getInt16(44 + i * 2, true))).toEqual([0, 32767, -32768, 32767, -32768, 16384, 0])
  })

  it('matches the golden bytes of a tiny recording', () => {
    const hex = Array.from(encodeWav(new Float32Array([0.25, -0.25]), 8_000), (b) => b.toString(16).padStart(2, '0')).join('')
    expect(hex).toBe('52494646' + '28000000' + '57415645' + '666d7420' + '10000000' + '0100' + '0100' + '401f0000' + '803e0000' + '0200' + '1000' + '64617461' + '04000000' + '0020' + '00e0')
  })

  it.each([
    [0, 44_100],
    [4_000, 8_000],
    [47_999.6, 48_000],
  ])('encodes a remembered rate of %d at %d Hz', (rate, expected) => {
    expect(wavSampleRate(rate)).toBe(expected)
  })
})

describe('voice facts', () => {
  it.each([
    ['audio/mp4;codecs=mp4a.40.2', 'm4a'],
    ['audio/AAC', 'm4a'],
    ['audio/wav', 'wav'],
    ['audio/mpeg', 'mp3'],
    ['audio/webm;codecs=opus', 'wav'],
    ['', 'wav'],
  ])('%s is saved as .%s', (type, extension) => {
    expect(voiceExtension(type)).toBe(extension)
  })

  it.each([
    [{ name: 'NotAllowedError' }, '麦克风权限未开启'],
    [{ name: 'PermissionDeniedError' }, '麦克风权限未开启'],
    [{ name: 'NotFoundError' }, '未检测到可用麦克风'],
    [{ name: 'DevicesNotFoundError' }, '未检测到可用麦克风'],
    [new Error('坏了'), '坏了'],
    [null, '录音失败，请重试'],
  ])('shows %j as %s', (error, text) => {
    expect(voiceErrorText(error)).toBe(text)
  })

  it.each([
    [0, 7],
    [1, 8],
    [4, 8],
    [5, 9],
    [40, 17],
    [60, 17],
  ])('a voice message of %i s has %i bars', (seconds, bars) => {
    expect(voiceBarCount(seconds)).toBe(bars)
  })

  it('repeats the bar heights', () => {
    expect(voiceBarHeights(1)).toEqual([4, 8, 12, 16, 8, 12, 4, 4])
  })

  it('prepares a recording shorter than a second as 1 second', () => {
    const asset = prepareVoiceAsset(new Blob(['x'], { type: 'audio/mp4' }), 'audio/mp4', 300.4, 1234, () => 'blob:v')
    expect(asset).toMatchObject({ fileName: 'voice-1234.m4a', extension: 'm4a', durationMs: 300, durationSeconds: 1, fileSize: 1, localAudioUrl: 'blob:v', mimeType: 'audio/mp4' })
    expect(asset.sdkPayloadFile).toMatchObject({ duration: 1000, fileSize: 1, uri: 'blob:v', tempFilePath: 'blob:v' })
  })

  // The chat SDK sends Math.floor(file.duration / 1000) as the message's seconds, which the peer's bubble shows.
  it.each([
    [300, 1],
    [1000, 1],
    [1200, 2],
    [1999, 2],
    [59_400, 60],
  ])('a recording of %i ms reads %i" in the panel and in the seconds the chat SDK sends', (ms, seconds) => {
    const asset = prepareVoiceAsset(new Blob(['x'], { type: 'audio/wav' }), 'audio/wav', ms, 1, () => 'blob:v')
    expect(asset.durationSeconds).toBe(seconds)
    expect(Math.floor(Number((asset.sdkPayloadFile as File & { duration: number }).duration) / 1000)).toBe(seconds)
  })
})

// ---- The recorder with fake devices ----

class FakeTrack {
  stopped = false
  stop() {
    this.stopped = true
  }
}

function fakeStream() {
  const track = new FakeTrack()
  return { track, stream: { getTracks: () => [track] } as unknown as MediaStream }
}

function environment(overrides: Partial<VoiceRecorderEnvironment> & { time?: { now: number } } = {}): VoiceRecorderEnvironment {
  const time = overrides.time ?? { now: 1000 }
  return {
    mediaDevices: () => ({ getUserMedia: async () => fakeStream().stream }),
    MediaRecorder: () => null,
    AudioContext: () => null,
    now: () => time.now,
    microphoneId: () => '',
    createUrl: () => 'blob:voice',
    ...overrides,
  }
}

describe('createVoiceRecorder', () => {
  it('fails without the media devices interface', async () => {
    const recorder = createVoiceRecorder({ onTick: () => {} }, environment({ mediaDevices: () => null }))
    await expect(recorder.start()).rejects.toThrow('当前环境不支持录音')
  })

  it('fails without a recorder type and an audio context, stopping the tracks', async () => {
    const { track, stream } = fakeStream()
    const recorder = createVoiceRecorder({ onTick: () => {} }, environment({ mediaDevices: () => ({ getUserMedia: async () => stream }) }))
    await expect(recorder.start()).rejects.toThrow('当前环境无法生成可跨端播放的语音格式')
    expect(track.stopped).toBe(true)
  })

  it('asks for the exact preferred device', async () => {
    const asked: unknown[] = []
    const recorder = createVoiceRecorder(
      { onTick: () => {} },
      environment({ microphoneId: () => 'mic-2', mediaDevices: () => ({ getUserMedia: async (c) => (asked.push(c), Promise.reject(Object.assign(new Error('x'), { name: 'NotFoundError' }))) }) }),
    )
    await expect(recorder.start()).rejects.toMatchObject({ name: 'NotFoundError' })
    expect(asked).toEqual([{ audio: { deviceId: { exact: 'mic-2' } } }])
  })

  it('records with the first supported recorder type and answers its chunks', async () => {
    const time = { now: 1000 }
    const made: { type: string }[] = []
    class FakeRecorder {
      static isTypeSupported = (type: string) => type === 'audio/mp4'
      state = 'inactive'
      mimeType: string
      ondataavailable: ((event: { data: Blob }) => void) | null = null
      onstop: (() => void) | null = null
      onerror: (() => void) | null = null
      constructor(_stream: unknown, options: { mimeType: string }) {
        this.mimeType = options.mimeType
        made.push({ type: options.mimeType })
      }
      start() {
        this.state = 'recording'
      }
      stop() {
        this.state = 'inactive'
        this.ondataavailable?.({ data: new Blob(['abc'], { type: 'audio/mp4' }) })
        this.ondataavailable?.({ data: new Blob([]) })
        this.onstop?.()
      }
    }
    const ticks: number[] = []
    const recorder = createVoiceRecorder({ onTick: (tick) => ticks.push(tick.durationSeconds) }, environment({ time, MediaRecorder: () => FakeRecorder as never }))
    await recorder.start()
    expect(recorder.isRecording()).toBe(true)
    time.now += 2_500
    const asset = await recorder.stop()
    expect(made).toEqual([{ type: 'audio/mp4' }])
    expect(asset).toMatchObject({ mimeType: 'audio/mp4', extension: 'm4a', durationMs: 2_500, durationSeconds: 3, fileSize: 3 })
    expect(ticks[0]).toBe(1)
    expect(recorder.isRecording()).toBe(false)
    await expect(recorder.stop()).rejects.toThrow('当前没有正在进行的录音')
  })
})

// ---- The voice mode's state machine ----

function composer(overrides: Partial<VoiceComposerDeps> = {}) {
  const timers: { fn: () => void; ms: number }[] = []
  const errors: string[] = []
  const sent: PreparedVoiceAsset[] = []
  const revoked: string[] = []
  const typing: string[] = []
  let recording = false
  let nextStop: () => Promise<PreparedVoiceAsset> = async () => asset(2)
  const recorder = {
    start: vi.fn(async () => {
      recording = true
    }),
    stop: vi.fn(async () => {
      recording = false
      return nextStop()
    }),
    cancel: vi.fn(() => {
      recording = false
    }),
    dispose: vi.fn(),
    isRecording: () => recording,
  }
  const deps: VoiceComposerDeps = {
    createRecorder: () => recorder,
    requestPermission: async () => ({ granted: true, message: '' }),
    conversation: () => ({ id: 'C2Cpeer', kind: 'c2c', userId: 'peer' }),
    stopTyping: (id) => typing.push(id),
    send: async (a) => (sent.push(a), true),
    revoke: (url) => revoked.push(url),
    showError: (text) => errors.push(text),
    setTimeout: (fn, ms) => timers.push({ fn, ms }),
    clearTimeout: () => {},
    ...overrides,
  }
  return { voice: createVoiceComposer(deps), recorder, timers, errors, sent, revoked, typing, setStop: (fn: typeof nextStop) => (nextStop = fn) }
}

let counter = 0
function asset(seconds: number): PreparedVoiceAsset {
  counter += 1
  return { localAudioUrl: `blob:v${counter}`, durationSeconds: seconds } as PreparedVoiceAsset
}

describe('voice composer', () => {
  beforeEach(() => (counter = 0))
  afterEach(() => vi.restoreAllMocks())

  it('records, stops and sends, keeping the sent recording’s URL', async () => {
    const t = composer()
    await t.voice.open()
    expect(t.voice.state.value).toBe('voiceIdle')
    await t.voice.toggle()
    expect(t.voice.state.value).toBe('voiceRecording')
    expect(t.typing).toEqual(['C2Cpeer'])
    await t.voice.toggle()
    expect(t.voice.state.value).toBe('voiceReady')
    expect(t.voice.durationSeconds.value).toBe(2)
    await t.voice.send()
    expect(t.sent).toHaveLength(1)
    expect(t.voice.state.value).toBe('voiceIdle')
    expect(t.voice.durationSeconds.value).toBe(0)
    expect(t.revoked).toEqual([])
  })

  it('keeps the recording ready after a failed send and sends it again', async () => {
    let ok = false
    const t = composer({ send: async () => ok })
    await t.voice.open()
    await t.voice.toggle()
    await t.voice.toggle()
    await t.voice.send()
    expect(t.voice.state.value).toBe('voiceReady')
    expect(t.voice.prepared()).not.toBeNull()
    ok = true
    await t.voice.send()
    expect(t.voice.state.value).toBe('voiceIdle')
  })

  it('shows the permission refusal and stays in text mode', async () => {
    const t = composer({ requestPermission: async () => ({ granted: false, message: '' }) })
    await t.voice.open()
    expect(t.voice.state.value).toBe('text')
    expect(t.errors).toEqual(['需要麦克风权限'])
  })

  it('returns to idle with the recorder’s error when starting fails', async () => {
    const t = composer()
    t.recorder.start.mockRejectedValueOnce(Object.assign(new Error('denied'), { name: 'NotAllowedError' }))
    await t.voice.open()
    await t.voice.toggle()
    expect(t.voice.state.value).toBe('voiceIdle')
    expect(t.errors).toEqual(['麦克风权限未开启'])
  })

  it('cancels and shows the error when stopping fails', async () => {
    const t = composer()
    t.setStop(async () => Promise.reject(new Error('录音内容为空，请重试')))
    await t.voice.open()
    await t.voice.toggle()
    await t.voice.toggle()
    expect(t.voice.state.value).toBe('voiceIdle')
    expect(t.recorder.cancel).toHaveBeenCalled()
    expect(t.errors).toEqual(['录音内容为空，请重试'])
  })

  it('stops and sends by itself at 60 s', async () => {
    const t = composer()
    await t.voice.open()
    await t.voice.toggle()
    expect(t.timers.map((timer) => timer.ms)).toEqual([60_000])
    t.timers[0].fn()
    await vi.waitFor(() => expect(t.sent).toHaveLength(1))
    expect(t.voice.state.value).toBe('voiceIdle')
  })

  it('cancels a recording when the window is left but keeps the panel open', async () => {
    const t = composer()
    await t.voice.open()
    await t.voice.toggle()
    t.voice.windowLeft()
    expect(t.voice.state.value).toBe('voiceIdle')
    expect(t.recorder.cancel).toHaveBeenCalled()
    // A stale automatic stop finds nothing to stop.
    t.timers[0]?.fn()
    await Promise.resolve()
    expect(t.sent).toEqual([])
  })

  it('discards and revokes a prepared recording on re-record, close and conversation change', async () => {
    const t = composer()
    await t.voice.open()
    await t.voice.toggle()
    await t.voice.toggle()
    t.voice.rerecord()
    expect(t.revoked).toEqual(['blob:v1'])
    await t.voice.toggle()
    await t.voice.toggle()
    t.voice.conversationChanged()
    expect(t.revoked).toEqual(['blob:v1', 'blob:v2'])
    expect(t.voice.state.value).toBe('text')
    t.voice.conversationChanged()
    expect(t.voice.state.value).toBe('text')
  })
})
