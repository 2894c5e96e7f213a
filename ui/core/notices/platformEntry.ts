// Whether the chats tab shows the platform notice entry instead of a conversation; the chats view sets
// it, the attention of new notices reads it.
import { ref } from 'vue'

export const platformEntryShown = ref(false)
