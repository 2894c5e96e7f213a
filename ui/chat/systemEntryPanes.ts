// The panes the chats workspace shows for those system entries of the conversation list that another area
// draws: the community's notices and its group directory. The app registers their loaders when it loads
// the home; a pane loads with the first opening of its entry.
import { viewRegistry } from '@/core/viewRegistry'

type SystemEntryPane = 'community' | 'groups'

const panes = viewRegistry<SystemEntryPane>()

/** Registers the loaders of the panes; answers the release that takes them back. */
export const registerSystemEntryPanes = panes.register

/** The pane of an entry, loaded when first shown; it draws nothing while no loader is registered. */
export const systemEntryPane = panes.view
