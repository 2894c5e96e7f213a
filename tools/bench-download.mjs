// download_100mb_peak_mb: how much memory the web process takes on while the desktop build saves a
// 100 MB file. A server of this script's own on 127.0.0.1 sends the file (generated on the fly, never
// held whole here either); the real host binary runs with a test script that asks the shell's save
// dialog for a place (answered here with xdotool, as a user would type it), then saves the file
// through the same host command the page's download uses, with a progress channel. The resident
// memory of the web process (and of the host's own process) is sampled every 20 ms: the baseline is
// the median of the second before the transfer, the value the highest sample during it above that.
// Prints
//   BENCH download_100mb_peak_mb <MB> MB         the web process
//   BENCH download_100mb_host_peak_mb <MB> MB    the host's UI process, for comparison
//   BENCH download_100mb_ms <ms> ms              the transfer itself
// and never fails on a number. Needs a display and a session bus (tools/bench.sh runs it under Xvfb
// inside dbus-run-session) and xdotool.
//
//   node tools/bench-download.mjs --app build/orvane [--mb 100] [--runs 3]
import { execFileSync } from 'node:child_process'
import { mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs'
import { createServer } from 'node:http'
import { tmpdir } from 'node:os'
import { join, resolve } from 'node:path'
import { bench, hostEnv, median, parseArgs, processTree, sleep, start, stop, stopAll } from './bench-support/host.mjs'

const args = parseArgs()
const app = resolve(args.app ?? 'build/orvane')
const megabytes = Number(args.mb ?? 100)
const runs = Number(args.runs ?? 3)
const fileBytes = megabytes * 1024 * 1024
const scratch = mkdtempSync(join(tmpdir(), 'orvane-bench-download-'))
const DIALOG_TITLE = 'bench-save-download'

/** The file: 1 MiB of a fixed pattern sent again and again, with its length announced. */
function startFileServer() {
  const piece = Buffer.alloc(1024 * 1024)
  for (let i = 0; i < piece.length; i++) piece[i] = (i * 131) & 0xff
  const server = createServer((req, res) => {
    if (req.url !== '/big.bin') {
      res.writeHead(404).end()
      return
    }
    res.writeHead(200, { 'content-type': 'application/octet-stream', 'content-length': String(fileBytes) })
    let sent = 0
    const pump = () => {
      while (sent < fileBytes) {
        const n = Math.min(piece.length, fileBytes - sent)
        sent += n
        if (!res.write(n === piece.length ? piece : piece.subarray(0, n))) {
          res.once('drain', pump)
          return
        }
      }
      res.end()
    }
    pump()
  })
  return new Promise((done) => server.listen(0, '127.0.0.1', () => done(server)))
}

function rssKb(pid) {
  try {
    const match = /VmRSS:\s+(\d+)/.exec(readFileSync(`/proc/${pid}/status`, 'utf8'))
    return match ? Number(match[1]) : NaN
  } catch {
    return NaN
  }
}

function findDialog() {
  try {
    return execFileSync('xdotool', ['search', '--onlyvisible', '--name', `^${DIALOG_TITLE}$`], { encoding: 'utf8' }).trim().split('\n')[0]
  } catch {
    return ''
  }
}

async function measureOnce(url, run) {
  const dir = mkdtempSync(join(scratch, `run-${run}-`))
  const target = join(dir, 'saved', 'big.bin')
  execFileSync('mkdir', ['-p', join(dir, 'saved')])
  const script = join(dir, 'script.js')
  // The save dialog first, then a pause the harness measures the baseline in, then the transfer.
  writeFileSync(
    script,
    `const b = window.__ORVANE__;
const path = await b.invoke("plugin:dialog|save", { options: { title: ${JSON.stringify(DIALOG_TITLE)}, defaultPath: "big.bin" } });
if (!path) return "no path";
await new Promise((r) => setTimeout(r, 1500));
let messages = 0;
const onProgress = b.channel(() => { messages += 1; });
const t0 = performance.now();
const written = await b.invoke("save_remote_file", { url: ${JSON.stringify(url)}, path, onProgress });
return "saved " + written + " ms=" + (performance.now() - t0).toFixed(0) + " messages=" + messages;`,
  )
  const host = start(app, [], hostEnv(dir, script))
  try {
    let dialog = ''
    for (let i = 0; i < 900 && !dialog; i++) {
      if (host.output.includes('[test-hook] ')) throw new Error(`the script ended early: ${host.output.slice(-500)}`)
      dialog = findDialog()
      if (!dialog) await sleep(100)
    }
    if (!dialog) throw new Error('no save dialog')
    await sleep(500)
    try {
      execFileSync('xdotool', ['windowactivate', '--sync', dialog])
    } catch {
      execFileSync('xdotool', ['windowfocus', '--sync', dialog])
    }
    execFileSync('xdotool', ['key', '--window', dialog, 'ctrl+a'])
    execFileSync('xdotool', ['type', '--window', dialog, '--delay', '15', target])
    execFileSync('xdotool', ['key', '--window', dialog, 'Return'])
    const answered = performance.now()

    const web = () => processTree(host.pid).find((p) => p.comm.startsWith('WebKitWebProces'))?.pid
    const samples = []
    while (!host.output.includes('[test-hook] ')) {
      if (host.exitCode !== null) throw new Error(`the host ended: ${host.output.slice(-500)}`)
      const webPid = web()
      samples.push({ t: performance.now() - answered, web: webPid ? rssKb(webPid) : NaN, host: rssKb(host.pid) })
      await sleep(20)
    }
    const line = host.output.slice(host.output.indexOf('[test-hook] ')).split('\n')[0]
    const saved = /saved (\d+) ms=(\d+)/.exec(line)
    if (!saved || Number(saved[1]) !== fileBytes) throw new Error(`the download did not finish: ${line}`)
    if (statSync(target).size !== fileBytes) throw new Error(`the file holds ${statSync(target).size} bytes`)
    const before = samples.filter((s) => s.t >= 300 && s.t < 1300)
    const during = samples.filter((s) => s.t >= 1500)
    const peak = (key) => (Math.max(...during.map((s) => s[key]).filter(Number.isFinite)) - median(before.map((s) => s[key]).filter(Number.isFinite))) / 1024
    return { web: peak('web'), host: peak('host'), ms: Number(saved[2]) }
  } finally {
    await stop(host)
    rmSync(dir, { recursive: true, force: true })
  }
}

let server = null
try {
  server = await startFileServer()
  const url = `http://127.0.0.1:${server.address().port}/big.bin`
  const results = []
  for (let run = 0; run < runs; run++) {
    try {
      results.push(await measureOnce(url, run))
    } catch (error) {
      console.error(`bench: download_100mb_peak_mb run ${run + 1}: ${error.message}`)
    }
  }
  const pick = (key) => (results.length ? Math.max(0, median(results.map((r) => r[key]))).toFixed(1) : 'NaN')
  console.error(`bench: download runs ${JSON.stringify(results.map((r) => ({ web: r.web.toFixed(1), host: r.host.toFixed(1), ms: r.ms })))}`)
  bench('download_100mb_peak_mb', pick('web'), 'MB')
  bench('download_100mb_host_peak_mb', pick('host'), 'MB')
  bench('download_100mb_ms', results.length ? median(results.map((r) => r.ms)).toFixed(0) : 'NaN', 'ms')
} finally {
  server?.close()
  await stopAll()
  rmSync(scratch, { recursive: true, force: true })
}
