// The panes the chats workspace shows for those system entries of the conversation list that another area
// draws: the community's notices and its group directory. The app registers their loaders when it loads
// the home; a pane loads with the first opening of its entry.
import { defineAsyncComponent, type Component } from 'vue'

export type SystemEntryPane = 'community' | 'groups'
type PaneLoader = () => Promise<Component | { default: Component }>

const loaders = new Map<SystemEntryPane, PaneLoader>()
const NOTHING: Component = { render: () => null }

/** Registers the loaders of the panes; answers the release that takes them back. */
export function registerSystemEntryPanes(panes: Record<SystemEntryPane, PaneLoader>): () => void {
  const entries = Object.entries(panes) as [SystemEntryPane, PaneLoader][]
  for (const [entry, load] of entries) loaders.set(entry, load)
  return () => {
    for (const [entry, load] of entries) if (loaders.get(entry) === load) loaders.delete(entry)
  }
}

/** The pane of an entry, loaded when first shown; it draws nothing while no loader is registered. */
export function systemEntryPane(entry: SystemEntryPane): Component {
  return defineAsyncComponent(() => loaders.get(entry)?.() ?? Promise.resolve(NOTHING))
}
