// The chat SDK module seen by unit tests that import the package name: one in-memory chat world,
// so that no test can ever create an instance of the real SDK (which dials its cloud at once).
import { createMemoryChatModule } from './memory'

const ChatWorldSdk = createMemoryChatModule()

export const create = ChatWorldSdk.create
export const EVENT = ChatWorldSdk.EVENT
export const TYPES = ChatWorldSdk.TYPES
export const world = ChatWorldSdk.world
export default ChatWorldSdk
