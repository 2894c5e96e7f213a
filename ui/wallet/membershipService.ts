// Membership of the signed-in user and the names of the VIP levels. So far only the level names that
// other areas show beside a user: `levelLabel` answers a kept name, else "VIP {level}".
import { reactive } from 'vue'

const levelNames = reactive(new Map<number, string>())

export const membershipService = {
  levelLabel(level: number): string {
    return levelNames.get(level) ?? `VIP ${level}`
  },
  /** Fills the level names once; without the membership configuration the generic labels stay. */
  async ensureLevelNames(): Promise<void> {},
}
