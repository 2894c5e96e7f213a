// @vitest-environment node
// What `make` hands to CMake and Vite: a build for the stand-in is a development build (loopback
// fetching, the test hooks and the updater's test CA on, the chat world in the web build, and `make run`
// says so); a build for a real platform has none of them, even in a folder that held a development build
// and with development variables left in the environment.
import { execFileSync } from 'node:child_process'
import { copyFileSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join, resolve } from 'node:path'
import { afterAll, describe, expect, it } from 'vitest'

const root = resolve(import.meta.dirname, '..')
const dir = mkdtempSync(join(tmpdir(), 'orvane-switches-'))
afterAll(() => rmSync(dir, { recursive: true, force: true }))

/** The commands `make <target>` would run, without running them. */
function dryRun(target: string, vars: string[] = [], env: NodeJS.ProcessEnv = process.env): string {
  return execFileSync('make', ['-n', '--no-print-directory', '-C', root, target, `BUILD=${join(dir, 'build')}`, ...vars], {
    encoding: 'utf8',
    env,
  })
}

function platformConfig(): string {
  const config = join(dir, 'platform.json')
  writeFileSync(config, JSON.stringify({ baseUrls: ['https://api.example.com'] }))
  return config
}

const SWITCHES = ['ORVANE_ALLOW_LOOPBACK_FETCH', 'ORVANE_TEST_HOOKS', 'ORVANE_UPDATER_TEST_CA']
// What only a development build may carry: the switches' defines and the names of the hooks they guard.
const DEVELOPMENT_DEFINE = /-DORVANE_(ALLOW_LOOPBACK_FETCH|TEST_HOOKS|UPDATER_TEST_CA)\b/
const HOOK_NAME = /ORVANE_(TEST_[A-Z_]+|UPDATER_TEST_CA_FILE|FETCH_RESOLVE)/
// The sources that read the hooks, as object files of their folders' Makefiles.
const HOOK_OBJECTS = [
  ['src/updater', 'app_support.cpp.o'],
  ['shell', 'test_hooks.cpp.o'],
  ['services/net', 'fetch.cpp.o'],
  ['src/app', 'run_config.cpp.o'],
]

/** Runs the `cmake -S host` line of `make -n host` for that folder (the Makefile is the one place the switches are set). */
function configure(folder: string, vars: string[]): void {
  const line = dryRun('host', [`BUILD=${folder}`, ...vars])
    .split('\n')
    .find((command) => command.startsWith('cmake -S host'))
  if (!line) throw new Error('make host runs no cmake configure')
  execFileSync('bash', ['-c', line.replace(/>\/dev\/null$/, '')], { cwd: root, stdio: 'ignore' })
}

describe('build switches', () => {
  it('sets every development switch off in a build for a real platform', () => {
    const commands = dryRun('host', [`RUNTIME_CONFIG=${platformConfig()}`])
    for (const name of SWITCHES) expect(commands).toContain(`-D${name}=OFF`)
    expect(commands).not.toMatch(/=ON\b/)
  })

  it('builds for the stand-in as a development build and makes `make run` say so', () => {
    const commands = dryRun('host')
    for (const name of SWITCHES) expect(commands).toContain(`-D${name}=ON`)
    expect(dryRun('run')).toContain('DEVELOPMENT_BUILD=ON tools/run.sh')
  })

  it('keeps the web build for a real platform free of the chat world and the journey pages, whatever the environment says', () => {
    const env = { ...process.env, ORVANE_CHAT_WORLD: '1', ORVANE_E2E_PAGES: '1' }
    for (const target of ['web', 'serve-web']) {
      const line = dryRun(target, [`RUNTIME_CONFIG=${platformConfig()}`], env).split('\n').find((command) => /vite build|serve-web\.sh/.test(command)) ?? ''
      expect(line, target).toMatch(/\bORVANE_CHAT_WORLD=0\b/)
      expect(line, target).toMatch(/\bORVANE_E2E_PAGES=0\b/)
    }
    expect(dryRun('web', [], env)).toMatch(/ORVANE_E2E_PAGES=0 ORVANE_CHAT_WORLD=1 /)
  })

  // Configures and compiles for real (the sources that read the hooks only), so it takes a while.
  it('leaves no development define or hook name in a release configured where a development build was', { timeout: 900_000 }, () => {
    const folder = join(dir, 'one-folder')
    mkdirSync(folder, { recursive: true })
    // The runtime payload and page origins of the shared build; their content does not matter here.
    for (const file of ['runtime-config.payload', 'page-origins.txt']) {
      const from = join(root, 'build', file)
      if (existsSync(from)) copyFileSync(from, join(folder, file))
      else writeFileSync(join(folder, file), '')
    }
    const defines = () => readFileSync(join(folder, 'compile_commands.json'), 'utf8')
    configure(folder, [])
    expect(defines()).toMatch(DEVELOPMENT_DEFINE)
    configure(folder, [`RUNTIME_CONFIG=${platformConfig()}`])
    expect(defines()).not.toMatch(DEVELOPMENT_DEFINE)
    const cache = readFileSync(join(folder, 'CMakeCache.txt'), 'utf8')
    for (const name of SWITCHES) expect(cache).toMatch(new RegExp(`^${name}:BOOL=OFF$`, 'm'))
    for (const [sub, object] of HOOK_OBJECTS) {
      execFileSync('make', ['-C', join(folder, sub), object], { stdio: 'ignore' })
      const built = join(folder, sub, 'CMakeFiles')
      const path = execFileSync('find', [built, '-name', object], { encoding: 'utf8' }).trim()
      expect(path, object).not.toBe('')
      const found = execFileSync('strings', [path], { encoding: 'utf8', maxBuffer: 256 * 1024 * 1024 })
      expect(found.match(HOOK_NAME)?.[0], object).toBeUndefined()
    }
  })
})
