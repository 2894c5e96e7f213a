// Views a higher layer draws inside a lower one. The lower side names the places and asks for a place's
// view; the app registers a loader for each place at start-up. A view loads when first shown and draws
// nothing while no loader is registered.
import { defineAsyncComponent, type Component } from 'vue'

export type ViewLoader = () => Promise<Component | { default: Component }>

const NOTHING: Component = { render: () => null }

export function viewRegistry<Place extends string>() {
  const loaders = new Map<Place, ViewLoader>()
  return {
    /** Registers a loader for every place; answers the release that takes them back. */
    register(views: Record<Place, ViewLoader>): () => void {
      const entries = Object.entries(views) as [Place, ViewLoader][]
      for (const [place, load] of entries) loaders.set(place, load)
      return () => {
        for (const [place, load] of entries) if (loaders.get(place) === load) loaders.delete(place)
      }
    },
    /** The view of a place, loaded when first shown. */
    view(place: Place): Component {
      return defineAsyncComponent(() => loaders.get(place)?.() ?? Promise.resolve(NOTHING))
    },
  }
}
