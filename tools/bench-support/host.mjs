// What the benchmarks of the host binary share: their `--name value` arguments, the line they print,
// the children they start (each the leader of its own process group, its output kept) and end again,
// the environment the host starts in, and the processes below one in /proc.
import { spawn } from 'node:child_process'
import { closeSync, openSync, readFileSync, readSync, readdirSync } from 'node:fs'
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

let started = 0

/**
 * Starts a child whose stdout and stderr collect in `child.output`. Its environment carries a mark of
 * its own, `child.mark` ("NAME=value"), which every process it starts inherits (processesMarked).
 */
export function start(command, argv, env = {}) {
  const mark = `ORVANE_BENCH_MARK=${process.pid}-${(started += 1)}`
  // Each child leads its own process group, so the whole tree ends with one signal.
  const child = spawn(command, argv, { env: { ...process.env, ...env, [mark.split('=')[0]]: mark.split('=')[1] }, detached: true, stdio: ['ignore', 'pipe', 'pipe'] })
  child.mark = mark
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

/**
 * Every process whose environment holds `entry` ("NAME=value"): a child started with a mark of its own
 * in its environment and every process it starts, also those that leave its tree (a crash handler that
 * detaches itself).
 */
export function processesMarked(entry) {
  const pids = []
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue
    try {
      if (readFileSync(`/proc/${name}/environ`, 'utf8').split('\0').includes(entry)) pids.push(Number(name))
    } catch {
      // The process ended while the list was read, or its environment is not ours to read.
    }
  }
  return pids
}

const PAGE_BYTES = 4096
const KPF_ANON = 12
const KPF_SWAPBACKED = 14
const KPF_ZERO_PAGE = 24

/** Reads one 64-bit little-endian entry of a /proc table of page frames as [low 32 bits, high 32 bits]. */
function frameEntry(fd, index, buffer) {
  return readSync(fd, buffer, 0, 8, index * 8) === 8 ? [buffer.readUInt32LE(0), buffer.readUInt32LE(4)] : [0, 0]
}

/**
 * The memory a group of processes holds on its own, in MB: the anonymous and shared-memory pages they
 * map that no other process maps, each page counted once however many of the group map it. Pages of
 * libraries and other files are left out: they are the page cache's, kept or dropped by the kernel
 * whether the group runs or not, and a process's own count of them (Private_Clean) only says whether
 * some other process on the machine happens to map the same pages at that moment. Pages the group's
 * processes share among themselves (a renderer's pages inherited from the zygote it was forked from,
 * the shared memory between a web process and its app) are its own all the same, which a sum of each
 * process's private pages would miss. Reads the page frames (/proc/<pid>/pagemap, /proc/kpagecount,
 * /proc/kpageflags); NaN where the kernel does not show them (they need root), so a run that cannot
 * measure it says so instead of printing another quantity.
 */
export function ownMemoryMb(pids) {
  const mappings = new Map() // page frame -> how many of the group's mappings hold it
  const chunk = Buffer.alloc(8 * 8192)
  for (const pid of pids) {
    let smaps
    let pagemap
    try {
      smaps = readFileSync(`/proc/${pid}/smaps`, 'utf8')
      pagemap = openSync(`/proc/${pid}/pagemap`, 'r')
    } catch {
      continue // the process ended while the group was read
    }
    try {
      let start = 0
      let end = 0
      for (const line of smaps.split('\n')) {
        const range = /^([0-9a-f]+)-([0-9a-f]+) /.exec(line)
        if (range) {
          start = parseInt(range[1], 16) / PAGE_BYTES
          end = parseInt(range[2], 16) / PAGE_BYTES
          continue
        }
        if (!line.startsWith('Rss:') || /^Rss:\s+0 kB/.test(line)) continue
        for (let page = start; page < end; page += 8192) {
          const count = Math.min(8192, end - page)
          const read = readSync(pagemap, chunk, 0, count * 8, page * 8)
          for (let i = 0; i < read / 8; i += 1) {
            const high = chunk.readUInt32LE(i * 8 + 4)
            if (!(high & 0x80000000)) continue // not present
            const frame = chunk.readUInt32LE(i * 8) + (high & 0x7fffff) * 2 ** 32
            if (frame === 0) return NaN // page frames hidden from this user
            mappings.set(frame, (mappings.get(frame) ?? 0) + 1)
          }
        }
      }
    } finally {
      closeSync(pagemap)
    }
  }
  let counts
  let flags
  try {
    counts = openSync('/proc/kpagecount', 'r')
    flags = openSync('/proc/kpageflags', 'r')
  } catch {
    return NaN
  }
  const entry = Buffer.alloc(8)
  let pages = 0
  try {
    for (const [frame, held] of mappings) {
      const [low] = frameEntry(flags, frame, entry)
      const owned = (low & (1 << KPF_ANON)) !== 0 || (low & (1 << KPF_SWAPBACKED)) !== 0
      if (!owned || (low & (1 << KPF_ZERO_PAGE)) !== 0) continue
      const [mapped] = frameEntry(counts, frame, entry)
      if (mapped <= held) pages += 1
    }
  } finally {
    closeSync(counts)
    closeSync(flags)
  }
  return (pages * PAGE_BYTES) / (1024 * 1024)
}
