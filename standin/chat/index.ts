// The chat world: the chat SDK double used by tests and by the stand-in.
export { ChatWorld, WorldError, type WorldUser, type WorldGroup, type ChatWorldOptions } from './world'
export { createChatWorldModule, ChatWorldInstance, ChatSdkError, REMOTE_METHODS, LOCAL_METHODS } from './sdk'
export { createMemoryChatModule, memoryTransport, ChatWorldUploadPlugin, type MemoryChatModule } from './memory'
export { EVENT, TYPES } from './constants'
