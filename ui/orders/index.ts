// The orders area's public face for the layers above it.
export { registerCreationSheets } from './creationSheets'
export { registerOrderSheets } from './orderSheets'
