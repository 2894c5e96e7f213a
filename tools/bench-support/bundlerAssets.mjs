// The benchmarks run the interface's TypeScript modules under Node. An area's face may also export its
// components and style sheets, which only the bundler reads; a benchmark of the area's rules never
// renders them, so under Node they load as empty modules.
//   npx tsx --import ./tools/bench-support/bundlerAssets.mjs <benchmark>
import { register } from 'node:module'

register('data:text/javascript,' + encodeURIComponent(`
export async function load(url, context, nextLoad) {
  if (/\\.(vue|css)(\\?.*)?$/.test(url)) return { format: 'module', source: 'export default {}', shortCircuit: true }
  return nextLoad(url, context)
}`))
