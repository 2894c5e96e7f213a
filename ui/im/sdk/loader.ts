// Loads the chat SDK and its upload plug-in on demand. The SDK dials its cloud as soon as an
// instance is created, so nothing here creates one: the IM service does, once, when it is needed.
// Builds that talk to the chat world alias both module names to the chat world's modules.

import type { ChatSdkModule } from './types'

export interface ChatSdkLoaders {
  loadSdk(): Promise<ChatSdkModule>
  loadUploadPlugin(): Promise<unknown>
}

function moduleDefault<T>(mod: unknown): T {
  const m = mod as { default?: unknown }
  return (m && m.default !== undefined ? m.default : mod) as T
}

const defaultLoaders: ChatSdkLoaders = {
  // The package's main entry is its full build; its ES build needs modules it does not declare.
  loadSdk: async () => moduleDefault<ChatSdkModule>(await import('@tencentcloud/chat')),
  loadUploadPlugin: async () => moduleDefault<unknown>(await import('tim-upload-plugin')),
}

let loaders: ChatSdkLoaders = defaultLoaders

export function chatSdkLoaders(): ChatSdkLoaders {
  return loaders
}

/** Tests put the chat world (or a mock) in place of the real modules; null restores them. */
export function setChatSdkLoadersForTests(next: Partial<ChatSdkLoaders> | null): void {
  loaders = next ? { ...defaultLoaders, ...next } : defaultLoaders
}
