// Whether youth mode restricts the signed-in account. This is the least the marketplace needs: the flag
// the views read; the youth-mode area fills in the status, its loading and the heartbeat.
import { ref } from 'vue'

const restricted = ref(false)

export const youthModeStore = {
  restricted,
  reset(): void {
    restricted.value = false
  },
}
