// @vitest-environment node
// What `make` hands to CMake: a build for the stand-in is a development build (loopback fetching and the
// test hooks on, and `make run` says so), a build for a real platform has neither switch.
import { execFileSync } from 'node:child_process'
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join, resolve } from 'node:path'
import { afterAll, describe, expect, it } from 'vitest'

const root = resolve(import.meta.dirname, '..')
const dir = mkdtempSync(join(tmpdir(), 'orvane-switches-'))
afterAll(() => rmSync(dir, { recursive: true, force: true }))

/** The commands `make <target>` would run, without running them. */
function dryRun(target: string, vars: string[] = []): string {
  return execFileSync('make', ['-n', '--no-print-directory', '-C', root, target, `BUILD=${join(dir, 'build')}`, ...vars], {
    encoding: 'utf8',
  })
}

describe('build switches', () => {
  it('turns loopback fetching and the test hooks off in a build for a real platform', () => {
    const config = join(dir, 'platform.json')
    writeFileSync(config, JSON.stringify({ baseUrls: ['https://api.example.com'] }))
    const commands = dryRun('host', [`RUNTIME_CONFIG=${config}`])
    expect(commands).toContain('-DORVANE_ALLOW_LOOPBACK_FETCH=OFF')
    expect(commands).toContain('-DORVANE_TEST_HOOKS=OFF')
    expect(commands).not.toMatch(/=ON\b/)
  })

  it('builds for the stand-in as a development build and makes `make run` say so', () => {
    expect(dryRun('host')).toMatch(/-DORVANE_ALLOW_LOOPBACK_FETCH=ON .*-DORVANE_TEST_HOOKS=ON/)
    expect(dryRun('run')).toContain('DEVELOPMENT_BUILD=ON tools/run.sh')
  })
})
