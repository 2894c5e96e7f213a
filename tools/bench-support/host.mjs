// What the benchmarks of the host binary share: their `--name value` arguments, the line they print,
// the children they start (each the leader of its own process group, its output kept) and end again,
// the environment the host starts in, and the processes below one in /proc.
import { spawn } from 'node:child_process'
import { readFileSync, readdirSync } from 'node:fs'
import { join } from 'node:path'

/** The `--name value` pairs of the command line, by name. */
export function parseArgs(argv = process.argv.slice(2)) {
  return Object.fromEntries(argv.reduce((pairs, a, i, all) => (a.startsWith('--') ? [...pairs, [a.slice(2), all[i + 1]]] : pairs), []))
}

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms))

export const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b)
  return s.length === 0 ? NaN : s.length % 2 ? s[s.length >> 1] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2
}

/** Prints one result as "BENCH <name> <value> <unit>", the value as given. */
export const bench = (name, value, unit) => console.log(`BENCH ${name} ${value} ${unit}`)

const children = new Set()

/** Starts a child whose stdout and stderr collect in `child.output`. */
export function start(command, argv, env = {}) {
  // Each child leads its own process group, so the whole tree ends with one signal.
  const child = spawn(command, argv, { env: { ...process.env, ...env }, detached: true, stdio: ['ignore', 'pipe', 'pipe'] })
  children.add(child)
  child.on('exit', () => children.delete(child))
  child.output = ''
  child.stdout.setEncoding('utf8').on('data', (chunk) => (child.output += chunk))
  child.stderr.setEncoding('utf8').on('data', (chunk) => (child.output += chunk))
  return child
}

/** Ends a child's process group: asked first, then killed a second later. */
export async function stop(child) {
  if (child.exitCode !== null || child.signalCode !== null) return
  try {
    process.kill(-child.pid, 'SIGTERM')
  } catch {
    // Already gone.
  }
  for (let i = 0; i < 50 && children.has(child); i++) await sleep(20)
  try {
    process.kill(-child.pid, 'SIGKILL')
  } catch {
    // Already gone.
  }
}

/** Ends every child still running. */
export async function stopAll() {
  for (const child of [...children]) await stop(child)
}

/** The host's environment for one run: its own XDG folders inside `dir` and the test script it runs. */
export function hostEnv(dir, script) {
  return {
    XDG_DATA_HOME: join(dir, 'data'),
    XDG_CACHE_HOME: join(dir, 'cache'),
    XDG_CONFIG_HOME: join(dir, 'config'),
    ORVANE_TEST_SCRIPT: script,
    // As tools/run.sh starts the app: how the web view draws is the app's own choice (directly into the
    // window on a machine without a GPU), so a figure is what a user's machine spends.
    NO_AT_BRIDGE: '1',
  }
}

/**
 * A process and every process below it, read from /proc: each with its command name and its CPU ticks
 * (user + system). A process that is gone reads as no name and no ticks.
 */
export function processTree(rootPid) {
  const procs = new Map()
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8')
      const comm = stat.slice(stat.indexOf('(') + 1, stat.lastIndexOf(')'))
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ')
      procs.set(Number(entry), { ppid: Number(fields[1]), comm, ticks: Number(fields[11]) + Number(fields[12]) })
    } catch {
      // The process ended while the list was read.
    }
  }
  const pids = [rootPid]
  for (let i = 0; i < pids.length; i++) for (const [pid, p] of procs) if (p.ppid === pids[i]) pids.push(pid)
  return pids.map((pid) => ({ pid, comm: procs.get(pid)?.comm ?? '', ticks: procs.get(pid)?.ticks ?? 0 }))
}
