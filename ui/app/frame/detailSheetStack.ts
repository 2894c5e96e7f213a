// The navigation stack of the detail sheet: one entry per shown target, each with a uid that names its
// kept-alive view. Opening a target that is already on the stack goes back to it (its view survives);
// a replacement drops the top and any other entry of the same target.
import { detailSheetKey, type DetailSheetTarget } from '@/core/events'

export interface SheetEntry {
  target: DetailSheetTarget
  uid: string
}

export const MAX_KEPT_VIEWS = 6

export class SheetStack {
  entries: SheetEntry[] = []
  private counter = 0

  private entryFor(target: DetailSheetTarget): SheetEntry {
    this.counter += 1
    return { target, uid: `${detailSheetKey(target)}#${this.counter}` }
  }

  get top(): SheetEntry | null {
    return this.entries.at(-1) ?? null
  }

  open(target: DetailSheetTarget): void {
    const key = detailSheetKey(target)
    const index = this.entries.findIndex((entry) => detailSheetKey(entry.target) === key)
    if (index >= 0) {
      const kept = this.entries[index]
      this.entries = [...this.entries.slice(0, index), { target, uid: kept.uid }]
      return
    }
    this.entries = [...this.entries, this.entryFor(target)]
  }

  replace(target: DetailSheetTarget): void {
    const key = detailSheetKey(target)
    const rest = this.entries.slice(0, -1).filter((entry) => detailSheetKey(entry.target) !== key)
    this.entries = [...rest, this.entryFor(target)]
  }

  /** Pops the top entry; answers false when that would leave nothing (the caller closes). */
  back(): boolean {
    if (this.entries.length <= 1) return false
    this.entries = this.entries.slice(0, -1)
    return true
  }

  clear(): void {
    this.entries = []
  }
}
