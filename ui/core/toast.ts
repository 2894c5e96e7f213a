// The one feedback channel: short messages that disappear by themselves, at most three at a time.
import { reactive, readonly } from 'vue'

export type ToastKind = 'success' | 'error' | 'warning' | 'info'
export type ToastPlacement = 'bottom-center' | 'top-center' | 'top-right'

export interface ToastItem {
  id: number
  message: string
  kind: ToastKind
  durationMs: number
}

export interface ToastOptions {
  placement?: ToastPlacement
  durationMs?: number
}

export const MAX_STACK = 3
export const DEFAULT_DURATION_MS = 2000
export const MIN_DURATION_MS = 600

const state = reactive({ items: [] as ToastItem[], placement: 'bottom-center' as ToastPlacement })
const timers = new Map<number, ReturnType<typeof setTimeout>>()
let nextId = 1

function schedule(item: ToastItem): void {
  const existing = timers.get(item.id)
  if (existing !== undefined) clearTimeout(existing)
  timers.set(
    item.id,
    setTimeout(() => remove(item.id), item.durationMs),
  )
}

function remove(id: number): void {
  const timer = timers.get(id)
  if (timer !== undefined) clearTimeout(timer)
  timers.delete(id)
  const index = state.items.findIndex((item) => item.id === id)
  if (index >= 0) state.items.splice(index, 1)
}

function push(kind: ToastKind, message: unknown, options: ToastOptions = {}): void {
  const text = typeof message === 'string' ? message.trim() : message === null || message === undefined ? '' : String(message).trim()
  if (!text) return
  if (options.placement) state.placement = options.placement
  const durationMs = Math.max(MIN_DURATION_MS, options.durationMs ?? DEFAULT_DURATION_MS)
  const same = state.items.find((item) => item.kind === kind && item.message === text)
  if (same) {
    same.durationMs = durationMs
    schedule(same)
    return
  }
  const item: ToastItem = { id: nextId++, message: text, kind, durationMs }
  state.items.push(item)
  while (state.items.length > MAX_STACK) remove(state.items[0].id)
  schedule(state.items[state.items.length - 1])
}

export const toast = {
  success: (message: unknown, options?: ToastOptions) => push('success', message, options),
  error: (message: unknown, options?: ToastOptions) => push('error', message, options),
  warning: (message: unknown, options?: ToastOptions) => push('warning', message, options),
  info: (message: unknown, options?: ToastOptions) => push('info', message, options),
  setPlacement(placement: ToastPlacement): void {
    state.placement = placement
  },
  remove,
  state: readonly(state),
}

/** Tests: no items, the starting placement, ids from 1. */
export function resetToastsForTests(): void {
  for (const timer of timers.values()) clearTimeout(timer)
  timers.clear()
  state.items.splice(0)
  state.placement = 'bottom-center'
  nextId = 1
}
