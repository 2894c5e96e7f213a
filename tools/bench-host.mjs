// Host benchmarks beside Chromium in app mode, on the same built interface, in the same run:
//   startup_ms / startup_ratio   process start to the interface mounted (median of N runs)
//   idle_pss_mb / idle_pss_ratio total PSS of the process tree 10 s after mounting
//   idle_uss_mb / idle_uss_chromium_mb / idle_uss_ratio
//                                each side's own memory, read at the same moment as the PSS: the
//                                anonymous and shared-memory pages its processes map and no other process
//                                does, each counted once (ownMemoryMb in bench-support/host.mjs). Unlike
//                                PSS, and unlike a sum of each process's private pages, it moves neither
//                                with what other processes share of the libraries nor with how a side
//                                splits its pages among its own processes. A side is the process tree
//                                of what was started and every process that carries the mark it was
//                                started with in its environment (the peer's crash handler leaves the
//                                tree).
//   idle_cpu_ms_30s              CPU time of the host's tree over 30 s idle after mounting
//   bridge_roundtrip_us          median of 100 batch means of 100 sequential small calls
// Prints `BENCH <name> <value> <unit>` lines and never fails on a number.
//
//   node tools/bench-host.mjs --app build/orvane [--dist dist] [--runs 10] [--chromium /usr/bin/chromium]
// Needs a display: tools/bench.sh runs it under Xvfb inside dbus-run-session.

import { mkdtempSync, readFileSync, rmSync, writeFileSync, existsSync } from 'node:fs'
import { createServer } from 'node:http'
import { tmpdir } from 'node:os'
import { extname, join, resolve } from 'node:path'
import { bench, median, ownMemoryMb, parseArgs, processesMarked, processTree, sleep, start, stop, stopAll } from './bench-support/host.mjs'

const args = parseArgs()
const app = resolve(args.app ?? 'build/orvane')
const dist = resolve(args.dist ?? 'dist')
const runs = Number(args.runs ?? 10)
const chromium = args.chromium ?? '/usr/bin/chromium'
const scratch = mkdtempSync(join(tmpdir(), 'orvane-bench-'))

function waitForLine(child, text, timeoutMs) {
  return new Promise((resolvePromise, reject) => {
    let buffer = ''
    const timer = setTimeout(() => reject(new Error(`timed out waiting for ${text}`)), timeoutMs)
    const onData = (chunk) => {
      buffer += chunk
      const at = buffer.indexOf(text)
      if (at >= 0) {
        clearTimeout(timer)
        const end = buffer.indexOf('\n', at)
        resolvePromise(buffer.slice(at, end < 0 ? undefined : end))
      }
    }
    child.stdout.on('data', onData)
    child.stderr.on('data', onData)
  })
}

/** PSS and own memory (ownMemoryMb) of a child's process tree and of every process carrying its mark, in MB. */
function memoryMb(child) {
  const pids = new Set([...processTree(child.pid).map((p) => p.pid), ...processesMarked(child.mark)])
  let pss = 0
  for (const pid of pids) {
    try {
      const rollup = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8')
      pss += Number(/^Pss:\s+(\d+) kB/m.exec(rollup)?.[1] ?? 0)
    } catch {
      // The process ended while the list was read.
    }
  }
  return { pss: pss / 1024, uss: ownMemoryMb([...pids]) }
}

const ticks = 100 // USER_HZ on Linux
const cpuMs = (rootPid) => (processTree(rootPid).reduce((sum, p) => sum + p.ticks, 0) * 1000) / ticks

function freshXdg() {
  const dir = mkdtempSync(join(scratch, 'xdg-'))
  return { XDG_DATA_HOME: join(dir, 'data'), XDG_CACHE_HOME: join(dir, 'cache'), XDG_CONFIG_HOME: join(dir, 'config') }
}

// ---- the host ----
const mountedScript = join(scratch, 'mounted.js')
writeFileSync(mountedScript, "await new Promise((r) => requestAnimationFrame(() => r())); return 'mounted';")

async function hostStart() {
  const t0 = performance.now()
  const child = start(app, [], { ...freshXdg(), ORVANE_TEST_SCRIPT: mountedScript, WEBKIT_DISABLE_COMPOSITING_MODE: '1' })
  await waitForLine(child, '[test-hook] result mounted', 30000)
  return { ms: performance.now() - t0, child }
}

// ---- the peer: Chromium in app mode on the same build, mount reported by a request ----
const beacon =
  "<script>addEventListener('load',()=>requestAnimationFrame(()=>fetch('/__mounted')))</script>"
const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.json': 'application/json',
  '.svg': 'image/svg+xml', '.png': 'image/png', '.woff2': 'font/woff2', '.wasm': 'application/wasm' }
let onMounted = () => {}
const server = createServer((req, res) => {
  const path = decodeURIComponent(new URL(req.url, 'http://x').pathname)
  if (path === '/__mounted') { res.end('ok'); onMounted(); return }
  let file = join(dist, path === '/' ? 'index.html' : path)
  if (!file.startsWith(dist) || !existsSync(file) || path.endsWith('/')) file = join(dist, 'index.html')
  let body = readFileSync(file)
  if (file.endsWith('index.html')) body = Buffer.from(body.toString('utf8').replace('</head>', `${beacon}</head>`))
  res.setHeader('Content-Type', types[extname(file)] ?? 'application/octet-stream')
  res.end(body)
})
await new Promise((r) => server.listen(0, '127.0.0.1', r))
const peerUrl = `http://127.0.0.1:${server.address().port}/index.html`

async function chromiumStart() {
  const profile = mkdtempSync(join(scratch, 'chromium-'))
  const mounted = new Promise((r) => { onMounted = r })
  const t0 = performance.now()
  const child = start(chromium, [
    `--app=${peerUrl}`, `--user-data-dir=${profile}`, '--window-size=320,530', '--no-sandbox', '--disable-gpu',
    '--disable-quic', '--no-first-run', '--disable-background-networking', '--disable-component-update',
    '--disable-sync', '--no-default-browser-check', '--password-store=basic',
  ])
  const timeout = sleep(30000).then(() => { throw new Error('chromium did not report mounting') })
  await Promise.race([mounted, timeout])
  return { ms: performance.now() - t0, child }
}

async function measure(label, starter) {
  const times = []
  for (let i = 0; i < runs; i++) {
    try {
      const { ms, child } = await starter()
      times.push(ms)
      await stop(child)
    } catch (e) {
      console.error(`bench: ${label} run ${i + 1}: ${e.message}`)
    }
  }
  return times.length ? median(times) : NaN
}

try {
  const host = await measure('host', hostStart)
  const peer = existsSync(chromium) ? await measure('chromium', chromiumStart) : NaN
  bench('startup_ms', host.toFixed(0), 'ms')
  bench('startup_chromium_ms', peer.toFixed(0), 'ms')
  bench('startup_ratio', (host / peer).toFixed(2), 'ratio')

  // Memory and CPU at rest after mounting.
  const idle = await hostStart()
  await sleep(10000)
  const hostMemory = memoryMb(idle.child)
  const cpuBefore = cpuMs(idle.child.pid)
  await sleep(30000)
  const cpuUsed = cpuMs(idle.child.pid) - cpuBefore
  await stop(idle.child)
  let peerMemory = { pss: NaN, uss: NaN }
  if (existsSync(chromium)) {
    const peerIdle = await chromiumStart()
    await sleep(10000)
    peerMemory = memoryMb(peerIdle.child)
    await stop(peerIdle.child)
  }
  bench('idle_pss_mb', hostMemory.pss.toFixed(0), 'MB')
  bench('idle_pss_chromium_mb', peerMemory.pss.toFixed(0), 'MB')
  bench('idle_pss_ratio', (hostMemory.pss / peerMemory.pss).toFixed(2), 'ratio')
  bench('idle_uss_mb', hostMemory.uss.toFixed(0), 'MB')
  bench('idle_uss_chromium_mb', peerMemory.uss.toFixed(0), 'MB')
  bench('idle_uss_ratio', (hostMemory.uss / peerMemory.uss).toFixed(2), 'ratio')
  bench('idle_cpu_ms_30s', cpuUsed.toFixed(0), 'ms')

  // Bridge round trips: the page's timer is coarse, so time batches and take the median batch mean.
  const roundtrip = join(scratch, 'roundtrip.js')
  writeFileSync(roundtrip, `const b = window.__ORVANE__;
for (let i = 0; i < 200; i++) await b.invoke('get_app_instance_profile');
const means = [];
for (let batch = 0; batch < 100; batch++) {
  const start = performance.now();
  for (let i = 0; i < 100; i++) await b.invoke('get_app_instance_profile');
  means.push((performance.now() - start) * 10);
}
means.sort((x, y) => x - y);
return 'roundtrip ' + ((means[49] + means[50]) / 2).toFixed(1);`)
  const child = start(app, [], { ...freshXdg(), ORVANE_TEST_SCRIPT: roundtrip, WEBKIT_DISABLE_COMPOSITING_MODE: '1' })
  const line = await waitForLine(child, '[test-hook] result roundtrip', 120000).catch(() => '')
  await stop(child)
  bench('bridge_roundtrip_us', line ? line.split(' ').pop() : 'NaN', 'us')
} finally {
  server.close()
  await stopAll()
  rmSync(scratch, { recursive: true, force: true })
}
