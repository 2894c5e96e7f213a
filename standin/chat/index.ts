// The chat world: the chat SDK double used by tests and by the stand-in.
export {
  ChatWorld,
  WorldError,
  WORLD_FILE_PATH,
  STATUS_UNSUPPORTED_MESSAGE,
  translationOf,
  type WorldUser,
  type WorldGroup,
  type WorldFile,
  type ChatWorldOptions,
} from './world'
export { createChatWorldModule, ChatWorldInstance, ChatSdkError, REMOTE_METHODS, LOCAL_METHODS, type ChatTransport } from './sdk'
export { createMemoryChatModule, memoryTransport, ChatWorldUploadPlugin, type MemoryChatModule } from './memory'
export { seedDemoWorld, DEMO1, DEMO2, DEMO_ACCOUNTS, OFFICIAL_ID, PEERS, GROUP_FREE, GROUP_APPLY, GROUP_BIG, GROUP_NOTICE } from './seed'
export { EVENT, TYPES } from './constants'
