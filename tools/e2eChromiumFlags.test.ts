// The journeys' Chromium gets one --disable-features switch, which replaces the test runner's own: it
// must repeat every feature the installed runner turns off, or an upgrade of the runner would quietly
// turn some of them back on.
import { readFileSync } from 'node:fs'
import { createRequire } from 'node:module'
import { dirname, join } from 'node:path'
import { describe, expect, it } from 'vitest'
import { RUNNER_DISABLED_FEATURES } from '../e2e/support/chromiumFlags'

function runnerDisabledFeatures(): string[] {
  const root = dirname(createRequire(import.meta.url).resolve('playwright-core/package.json'))
  const bundle = readFileSync(join(root, 'lib/coreBundle.js'), 'utf8')
  const list = /disabledFeatures = \[([\s\S]*?)\]/.exec(bundle)?.[1]
  if (!list) throw new Error('the runner no longer lists its disabled Chromium features where this check reads them')
  return [...list.matchAll(/^\s*"([A-Za-z0-9]+)"/gm)].map((match) => match[1])
}

describe('the journeys’ Chromium switches', () => {
  it('turn off every feature the runner turns off, the browser maker’s own ones aside', () => {
    const runner = runnerDisabledFeatures().filter((name) => !name.startsWith('ms'))
    expect(runner.length).toBeGreaterThan(5)
    expect(runner.filter((name) => !RUNNER_DISABLED_FEATURES.includes(name))).toEqual([])
  })
})
