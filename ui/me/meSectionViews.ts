// The views of the Me page that another area draws: the settings' feedback form, shown as a section of
// its own, and the community's list of the account's reports, which the reports section shows under its
// header. The app registers their loaders when it loads the home.
import { viewRegistry } from '@/core/viewRegistry'

type MeSectionView = 'feedback' | 'reports'

const views = viewRegistry<MeSectionView>()

/** Registers the loaders of the views; answers the release that takes them back. */
export const registerMeSectionViews = views.register

/** The view of a place, loaded when first shown; it draws nothing while no loader is registered. */
export const meSectionView = views.view
