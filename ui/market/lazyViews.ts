// The marketplace's views and calls that load with their first use. They sit apart from the area's face,
// so that taking one of these loaders through the face does not bring the rest of the face with it.
export const loadMastersPane = () => import('./components/MastersPane.vue')
export const loadProviderOnboardingView = () => import('./onboarding/components/ProviderOnboardingView.vue')
export const loadOnboardingRepository = () => import('./onboarding/onboardingRepository').then((module) => module.onboardingRepository)
export const loadProviderRepository = () => import('./desk/providerRepository').then((module) => module.providerRepository)
