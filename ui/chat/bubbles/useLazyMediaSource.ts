// Pictures load only near the viewport and, when their size is known, are dropped again far from it.

import { type Ref, onBeforeUnmount, ref, watch } from 'vue'

export interface LazyMediaOptions {
  eager?: boolean
  unloadWhenFar?: Ref<boolean> | boolean
  rootMargin?: string
  unloadMargin?: string
}

const isLocal = (source: string): boolean => source.startsWith('blob:') || source.startsWith('data:')

export function useLazyMediaSource(source: Ref<string>, options: LazyMediaOptions = {}) {
  const eager = Boolean(options.eager)
  const hostRef = ref<HTMLElement | null>(null)
  const shouldLoad = ref(eager)
  const activeSource = ref('')
  let nearObserver: IntersectionObserver | null = null
  let farObserver: IntersectionObserver | null = null

  const unloadWhenFar = (): boolean => (typeof options.unloadWhenFar === 'object' ? options.unloadWhenFar.value : Boolean(options.unloadWhenFar))

  function stop(): void {
    nearObserver?.disconnect()
    farObserver?.disconnect()
    nearObserver = null
    farObserver = null
  }

  function arm(): void {
    stop()
    const host = hostRef.value
    const value = source.value
    if (!host || !value || isLocal(value)) return
    if (typeof IntersectionObserver === 'undefined') {
      shouldLoad.value = true
      return
    }
    if (!shouldLoad.value) {
      nearObserver = new IntersectionObserver(
        (entries) => {
          if (entries.some((entry) => entry.isIntersecting)) {
            shouldLoad.value = true
            arm()
          }
        },
        { rootMargin: options.rootMargin ?? '480px 0px 480px 0px', threshold: 0.01 },
      )
      nearObserver.observe(host)
    } else if (!eager && unloadWhenFar()) {
      farObserver = new IntersectionObserver(
        (entries) => {
          if (entries.every((entry) => !entry.isIntersecting)) {
            shouldLoad.value = false
            arm()
          }
        },
        { rootMargin: options.unloadMargin ?? '2400px 0px 2400px 0px', threshold: 0 },
      )
      farObserver.observe(host)
    }
  }

  watch(
    [source, shouldLoad, hostRef],
    () => {
      const value = source.value
      if (!value) {
        activeSource.value = ''
        return
      }
      activeSource.value = isLocal(value) || shouldLoad.value ? value : ''
    },
    { immediate: true },
  )
  watch(source, (value) => {
    if (!value) shouldLoad.value = eager
    else if (isLocal(value)) shouldLoad.value = true
    arm()
  })
  watch(hostRef, () => arm())
  if (typeof options.unloadWhenFar === 'object') watch(options.unloadWhenFar, () => arm())
  onBeforeUnmount(stop)

  return { hostRef, activeSource, shouldLoad }
}
