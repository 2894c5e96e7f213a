// How any view of this window asks for the youth-mode page, a prompt or the password setup. Only the
// window that mounts the youth-mode host shows them; elsewhere (the settings window) the page request
// goes to the main window as a shell event. No promise handed out here is left hanging: a newer prompt,
// or the host unmounting, answers the older one with false.
import { reactive } from 'vue'
import { MINOR_MODE_OPEN_REQUEST_EVENT } from '@/core/events'
import { emit, isShellRuntime } from '@/core/shell'

export type YouthPromptKind = 'daily' | 'forced'

interface Pending<T> {
  resolve: (answer: boolean) => void
  value: T
}

const state = reactive({
  hostMounted: false,
  pageOpen: false,
  prompt: null as Pending<YouthPromptKind> | null,
  setup: null as Pending<null> | null,
})

function settle<T>(pending: Pending<T> | null, answer: boolean): void {
  pending?.resolve(answer)
}

export const youthModeHostStore = {
  get pageOpen(): boolean {
    return state.pageOpen
  },
  get prompt(): YouthPromptKind | null {
    return state.prompt?.value ?? null
  },
  get setupOpen(): boolean {
    return state.setup !== null
  },
  get hostMounted(): boolean {
    return state.hostMounted
  },
  setHostMounted(mounted: boolean): void {
    state.hostMounted = mounted
    if (mounted) return
    settle(state.prompt, false)
    settle(state.setup, false)
    state.prompt = null
    state.setup = null
    state.pageOpen = false
  },
  openPage(): void {
    if (state.hostMounted) {
      state.pageOpen = true
      return
    }
    if (isShellRuntime()) void emit(MINOR_MODE_OPEN_REQUEST_EVENT, {}).catch(() => {})
  },
  closePage(): void {
    state.pageOpen = false
  },
  showPrompt(kind: YouthPromptKind): Promise<boolean> {
    if (!state.hostMounted) return Promise.resolve(false)
    settle(state.prompt, false)
    return new Promise((resolve) => {
      state.prompt = { value: kind, resolve }
    })
  },
  resolvePrompt(answer: boolean): void {
    const pending = state.prompt
    state.prompt = null
    settle(pending, answer)
  },
  openPasswordSetup(): Promise<boolean> {
    if (!state.hostMounted) return Promise.resolve(false)
    settle(state.setup, false)
    return new Promise((resolve) => {
      state.setup = { value: null, resolve }
    })
  },
  resolvePasswordSetup(answer: boolean): void {
    const pending = state.setup
    state.setup = null
    settle(pending, answer)
  },
}
