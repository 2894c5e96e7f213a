// view_idle_cpu_pct: the CPU the app spends while a view just sits on screen. Starts the stand-in the
// build's runtime payload names, runs the real host binary with its window shown, brings it to the view
// through a test script, lets it settle, then reads the CPU time of the host process and every process
// below it (the web view's processes) from /proc over 30 s. Settling waits out the tail of loading: for
// up to half a minute after a view shows, the engine's allocators keep giving the memory of loading back
// and its script contexts are torn down, which is not what the view costs at rest; the measurement starts
// once the tree's CPU over windows of a few seconds no longer falls (at least 5 s, at most 60 s).
// Prints for each view
//   BENCH view_idle_cpu_pct_<view> <percent of one core> pct
// signin, landing (the 首页 tab), chats (消息 with a conversation open), contacts, community, me (a 我的
// page), settings (the settings window over the landing) and hidden (the landing with its window hidden);
// a view that could not be reached prints NaN, which fails `make bench`. Needs a display and a session bus: tools/bench.sh runs it under Xvfb
// inside dbus-run-session.
//
//   node tools/bench-view-idle.mjs --app build/orvane --payload build/runtime-config.payload [--seconds 30] [--views landing,hidden]
//     [--settle <least ms>] [--settle-max <most ms>]
import { execFileSync } from 'node:child_process'
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join, resolve } from 'node:path'
import { bench, hostEnv, parseArgs, processTree, sleep, start, stop, stopAll } from './bench-support/host.mjs'

const args = parseArgs()
const app = resolve(args.app ?? 'build/orvane')
const payload = resolve(args.payload ?? 'build/runtime-config.payload')
const seconds = Number(args.seconds ?? 30)
const settleMs = Number(args.settle ?? 5000)
const settleMaxMs = Number(args['settle-max'] ?? 60000)
const SETTLE_WINDOW_MS = 5000
const scratch = mkdtempSync(join(tmpdir(), 'orvane-view-idle-'))

async function waitForText(child, text, timeoutMs) {
  const end = Date.now() + timeoutMs
  while (Date.now() < end) {
    const at = child.output.indexOf(text)
    if (at >= 0) return child.output.slice(at, child.output.indexOf('\n', at) >>> 0)
    if (child.exitCode !== null) break
    await sleep(100)
  }
  throw new Error(`timed out waiting for "${text}"; output:\n${child.output.slice(-2000)}`)
}

/** CPU ticks (user + system) of a process and every process below it. */
const treeTicks = (rootPid) => new Map(processTree(rootPid).map((p) => [p.pid, p.ticks]))

const TICKS_PER_SECOND = Number(execFileSync('getconf', ['CLK_TCK'], { encoding: 'utf8' }).trim()) || 100

/** Percent of one core the tree used over `ms`; processes that come or go count from when seen. */
async function cpuPercent(rootPid, ms) {
  const before = treeTicks(rootPid)
  const t0 = performance.now()
  await sleep(ms)
  const after = treeTicks(rootPid)
  const elapsed = (performance.now() - t0) / 1000
  let used = 0
  for (const [pid, ticks] of after) used += ticks - (before.get(pid) ?? 0)
  return (100 * used) / TICKS_PER_SECOND / elapsed
}

/** Waits out the tail of loading: the least settle time, then windows until one uses no less than the last. */
async function settle(rootPid) {
  const start = Date.now()
  const end = start + settleMaxMs
  await sleep(settleMs)
  let last = Infinity
  while (Date.now() + SETTLE_WINDOW_MS <= end) {
    const used = await cpuPercent(rootPid, SETTLE_WINDOW_MS)
    if (used >= last) break
    last = used
  }
  return (Date.now() - start) / 1000
}

/** What every page script uses: a selector, a pause, a wait on a probe, a filled input. */
const pageTools = `const el = (s) => document.querySelector(s);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
async function until(what, probe, ms = 60000) {
  const end = Date.now() + ms;
  for (;;) {
    const value = await probe();
    if (value) return value;
    if (Date.now() > end) throw new Error("timed out waiting for " + what);
    await sleep(100);
  }
}
function fill(selector, value) {
  const input = el(selector);
  input.value = value;
  input.dispatchEvent(new Event("input", { bubbles: true }));
}
`

/** A first start up to the sign-in view: the consent agreed to where it is asked. */
const toSignInView = `${pageTools}const first = await until("the consent dialog or the sign-in view", () => el(".privacy-consent__agree") || el(".login-view"));
if (first.matches(".privacy-consent__agree")) first.click();
await until("the sign-in view without the splash", () => el(".login-view") && !el(".app-splash") && !el(".privacy-consent__agree"));
`

// The steps from a first start to the signed-in landing (the 首页 tab) after a password sign-in.
const signIn = `${toSignInView}(await until("the password tab", () => el(".login-tabs [data-mode=\\"password\\"]"))).click();
await until("the password form", () => el("input[name=\\"password\\"]"));
// The form may still be settling (a late render can empty it): fill it again until the button takes it.
(await until("the login button", () => {
  if (el("input[name=\\"account\\"]").value !== "13800000001") fill("input[name=\\"account\\"]", "13800000001");
  if (el("input[name=\\"password\\"]").value !== "orvane-demo") fill("input[name=\\"password\\"]", "orvane-demo");
  const box = el("input[name=\\"agreement\\"]");
  if (box && !box.checked) box.click();
  const b = el(".login-submit");
  return b && !b.disabled && b;
})).click();
await until("the signed-in view", () => el("[data-testid=\\"home-user-name\\"]") && !el(".app-splash"));
await until("the masters pane", () => el("[data-testid=\\"masters-banner\\"]"));
`

/** A rail tab of the signed-in view, and the mark of its pane having drawn. */
const openTab = (tab, ready) => `(await until("the ${tab} tab", () => el(".side-nav [data-tab=\\"${tab}\\"]"))).click();
await until("the ${tab} pane", () => el(${JSON.stringify(ready)}));
`

const SCRIPTS = {
  // The sign-in view as a first start shows it (the QR code tab, no remembered account).
  signin: `${toSignInView}await until("the QR code", () => el(".login-scan__code:not(.login-scan__code--blurred)"));
return "view-ready signin";`,
  // The signed-in landing: the 首页 tab with its banner, tickers and icons.
  landing: `${signIn}return "view-ready landing";`,
  // 消息 with the first conversation open.
  chats: `${signIn}${openTab('chats', '.conv-row')}el(".conv-row").click();
await until("the open conversation", () => el(".conv-row--selected") && el("[data-testid=\\"composer\\"]"));
return "view-ready chats";`,
  contacts: `${signIn}${openTab('contacts', '.contacts-view')}return "view-ready contacts";`,
  community: `${signIn}${openTab('community', '[data-pane="community"] > *')}return "view-ready community";`,
  // The first page of the 我的 rail.
  me: `${signIn}(await until("the 我的 rail", () => el(".me-rail__entry"))).click();
await until("the 我的 pane", () => el("[data-pane=\\"me\\"] > *"));
return "view-ready me";`,
  // The settings window over the landing.
  settings: `${signIn}el(".side-nav [data-tab=\\"more\\"]").click();
(await until("the settings entry", () => [...document.querySelectorAll(".side-nav__menu [role=menuitem]")].find((b) => b.textContent.trim() === "设置"))).click();
return "view-ready settings";`,
  // The landing with the main window hidden, as closing it to the tray leaves it.
  hidden: `${signIn}await window.__ORVANE__.invoke("plugin:window|hide", { label: window.__ORVANE__.label ?? "main" });
await until("the page to know it is hidden", () => document.visibilityState === "hidden", 10000);
return "view-ready hidden";`,
}

/** Views that open a window of their own: its label and the script that tells when its page has drawn. */
const WINDOW_SCRIPTS = {
  settings: ['modal-settings', `${pageTools}await until("the settings page", () => el(".settings-pane"));
return "window-ready";`],
}

/** The port and key pair the build names; the port may be held for a while by another run on this machine. */
async function standinInfo() {
  for (let attempt = 0; ; attempt++) {
    try {
      return execFileSync('npx', ['tsx', 'host/tests/native/standin_for_build.ts', payload], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] }).trim()
    } catch (error) {
      if (attempt >= 60 || !String(error.stderr).includes('is in use')) throw error
      await sleep(2000)
    }
  }
}

async function startStandin() {
  const info = await standinInfo()
  const port = /port=(\d+)/.exec(info)?.[1]
  const keys = info.slice(info.indexOf(' keys=') + 6)
  const standin = start('npx', ['tsx', 'standin/server.ts'], { STANDIN_PORT: port, STANDIN_KEY_DIR: keys })
  await waitForText(standin, `standin: listening on http://127.0.0.1:${port}`, 30000)
  return standin
}

async function measureView(name) {
  const dir = mkdtempSync(join(scratch, `${name}-`))
  const script = join(dir, 'script.js')
  writeFileSync(script, SCRIPTS[name])
  const env = hostEnv(dir, script)
  const window = WINDOW_SCRIPTS[name]
  if (window) {
    writeFileSync(join(dir, 'window.js'), window[1])
    env.ORVANE_TEST_WINDOW_SCRIPT = `${window[0]}=${join(dir, 'window.js')}`
  }
  const host = start(app, [], env)
  try {
    const line = await waitForText(host, '[test-hook] ', 90000)
    if (!line.includes(`view-ready ${name}`)) throw new Error(`the ${name} view did not show: ${line}`)
    if (window) {
      const shown = await waitForText(host, `[test-hook] ${window[0]} `, 60000)
      if (!shown.includes('window-ready')) throw new Error(`the ${window[0]} window did not show: ${shown}`)
    }
    const settled = await settle(host.pid)
    console.error(`bench: view_idle_cpu_pct_${name}: settled for ${settled.toFixed(0)} s`)
    return await cpuPercent(host.pid, seconds * 1000)
  } finally {
    await stop(host)
  }
}

let standin = null
try {
  standin = await startStandin()
  for (const name of (args.views ?? Object.keys(SCRIPTS).join(',')).split(',')) {
    let value = NaN
    try {
      value = await measureView(name)
    } catch (error) {
      console.error(`bench: view_idle_cpu_pct_${name}: ${error.message}`)
    }
    bench(`view_idle_cpu_pct_${name}`, value.toFixed(2), 'pct')
  }
} finally {
  if (standin) await stop(standin)
  await stopAll()
  rmSync(scratch, { recursive: true, force: true })
}
