// Which view shows each kind of detail sheet. Each area registers its views here when the app starts
// (see app/detailSheets.ts); the sheet refuses a request for a kind without a view.
import { markRaw, type Component } from 'vue'
import type { DetailSheetKind, DetailSheetTarget } from '@/core/events'

export interface DetailSheetView {
  component: Component
  props(target: DetailSheetTarget): Record<string, unknown>
}

const views = new Map<DetailSheetKind, DetailSheetView>()

export function registerDetailSheetView(kind: DetailSheetKind, view: DetailSheetView): () => void {
  views.set(kind, { ...view, component: markRaw(view.component) })
  return () => {
    if (views.get(kind)?.props === view.props) views.delete(kind)
  }
}

export function detailSheetView(kind: DetailSheetKind): DetailSheetView | null {
  return views.get(kind) ?? null
}
