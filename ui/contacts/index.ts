// The contacts area's public face for the areas above it.
export { userQueryRepository } from './userQueryRepository'
