#!/usr/bin/env bash
# Native smoke run of the real binary: smoke.sh <path to orvane> <case> [<build's runtime payload file> <repo>].
# Runs inside dbus-run-session; starts its own Xvfb and ends every process it started, also on failure.
# The cases that talk to the platform start a stand-in of their own, or serve its origin themselves, on
# a port that is free at run time, and hand the app the runtime configuration for that port (the test
# hooks ORVANE_TEST_RUNTIME_PAYLOAD, ORVANE_TEST_PAGE_ORIGINS and ORVANE_TEST_CHAT_WORLD_URL), so they
# run side by side. The build's payload is the one its web build carries.
set -uo pipefail

bin=$1
case_name=$2
payload_file=${3:-}
repo=${4:-}
work=$(mktemp -d /tmp/orvane-native.XXXXXX)
# shellcheck source=../support/native_harness.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/native_harness.sh"
data_dir=$XDG_DATA_HOME/com.zarn.orvane.desktop
log_file=$data_dir/logs/orvane.log

# start_app <name> [VAR=value...]: runs the binary in the background; its output goes to <name>.out.
start_app() {
  local name=$1
  shift
  env "$@" timeout "$lifetime" "$bin" >"$work/$name.out" 2>&1 &
  pids+=($!)
  last_pid=$!
}

script() {  # script <name> <body>: writes a test script for ORVANE_TEST_SCRIPT
  printf '%s\n' "$2" >"$work/$1.js"
  echo "$work/$1.js"
}

visible_orvane_windows() { xdotool search --onlyvisible --name '^Orvane$' 2>/dev/null; }
no_orvane_window() { [[ -z "$(visible_orvane_windows)" ]]; }

# orvane_window [seconds]: the first visible window titled Orvane, looked for every 0.1 s for up to
# that long (once by default); nothing when there is none.
first_orvane_window() {
  win=$(visible_orvane_windows | head -n 1)
  [[ -n "$win" ]]
}
orvane_window() {
  local win=""
  first_orvane_window || { [[ -n ${1:-} ]] && wait_until "$1" first_orvane_window; }
  echo "$win"
}

# focus_window <window>: brings the window to the front and gives it the keyboard.
focus_window() {
  xdotool windowactivate --sync "$1" 2>/dev/null || xdotool windowfocus --sync "$1"
}

# answer_save_dialog <window title> <path>: waits for the app's save dialog (or the test script's
# answer, which means it never came), types the path into it and confirms.
save_dialog_or_answer() {
  dialog_win=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1)
  [[ -n "$dialog_win" ]] || file_has "$work/app.out" "[test-hook] "
}
answer_save_dialog() {
  local dialog_win=""
  wait_until 60 save_dialog_or_answer "$1"
  [[ -n "$dialog_win" ]] || fail "no save dialog: $(grep -F '[test-hook] ' "$work/app.out" | head -n 1)"
  sleep 0.5
  focus_window "$dialog_win"
  xdotool key --window "$dialog_win" ctrl+a
  xdotool type --window "$dialog_win" --delay 15 "$2"
  xdotool key --window "$dialog_win" Return
}

# test_at_least <n> <command>: the number the command prints is at least n.
test_at_least() { [[ $("$2") -ge $1 ]]; }

# The size of the one visible window titled Orvane, as WxH.
window_size() {
  local win
  win=$(orvane_window)
  [[ -n "$win" ]] || return 1
  xdotool getwindowgeometry "$win" | sed -n 's/^ *Geometry: //p'
}

# standin_control <name> <json body>: the value of the stand-in's control answer, as JSON.
standin_control() {
  node -e '
    fetch(process.argv[1], { method: "POST", headers: { "content-type": "application/json" }, body: process.argv[2] })
      .then((r) => r.json())
      .then((a) => console.log(JSON.stringify(a.value)), (e) => { console.error(String(e)); process.exit(1) })
  ' "$standin_url/__control/$1" "$2"
}

need_repo() {
  [[ -n "$payload_file" && -d "$repo" ]] || fail "usage: smoke.sh <orvane> $case_name <runtime payload file> <repo>"
}

# use_run_config <port>: every start of the app from here on takes the runtime configuration written
# in $work/platform, for the platform and its chat world on 127.0.0.1:<port>.
use_run_config() {
  export ORVANE_TEST_RUNTIME_PAYLOAD=$work/platform/runtime.payload ORVANE_TEST_PAGE_ORIGINS=$work/platform/page-origins.txt
  export ORVANE_TEST_CHAT_WORLD_URL=ws://127.0.0.1:$1/chat-world
}

# run_config_for <port>: the app talks to a platform on 127.0.0.1:<port>, a server of the case's own.
run_config_for() {
  local out
  need_repo
  out=$(cd "$repo" && timeout 60 node --import tsx host/tests/native/standin_for_run.ts "$work/platform" --port "$1" 2>&1) ||
    fail "no runtime configuration for port $1: $out"
  use_run_config "$1"
}

# Starts a stand-in of this run's own on a free port (in `port` and `standin_url`), which the app then
# talks to.
start_standin() {
  need_repo
  (cd "$repo" && exec timeout "$lifetime" node --import tsx host/tests/native/standin_for_run.ts "$work/platform") >"$work/standin.out" 2>&1 &
  pids+=($!)
  wait_for "$work/standin.out" "standin: listening on http://127.0.0.1:" 30 || fail "the stand-in did not start"
  port=$(sed -n 's|^standin: listening on http://127\.0\.0\.1:\([0-9]*\).*|\1|p' "$work/standin.out")
  standin_url="http://127.0.0.1:$port"
  use_run_config "$port"
}

# offer_update: the stand-in answers the next update check with version 9.9.9, whose change log carries
# markup that would rename the page if it ever ran.
offer_update() {
  local answer='{"data":{"hasUpdate":true,"forceUpdate":false,"latestVersion":"9.9.9","latestBuild":"999","updateUrl":"https://dl.orvane.test/app/","changelogHtml":"<p>新功能</p><img src=x onerror=\"top.document.title=&quot;pwned&quot;\"><script>top.document.title=\"pwned\"</script>"}}'
  standin_control home-check-update "$answer" >/dev/null || fail "the stand-in did not take the update answer"
}

# serve_token_page <html>: serves the page at every path on a free loopback port, which it sets in
# `port` and which the app then takes for the platform's, with the main window's token (see keep_token)
# at /token; a request for /result?<text> is written as "result <text>" to $work/server.out.
serve_token_page() {
  PAGE=$1 node -e '
    const http = require("http");
    const fs = require("fs");
    const server = http.createServer((req, res) => {
      if (req.url.startsWith("/result?")) console.log("result " + decodeURIComponent(req.url.slice(8)));
      if (req.url === "/token") { res.end(fs.readFileSync(process.argv[1] + "/token", "utf8").trim()); return; }
      res.setHeader("Content-Type", "text/html");
      res.end(process.env.PAGE);
    });
    server.listen(0, "127.0.0.1", () => console.log("port " + server.address().port));
  ' "$work" >"$work/server.out" 2>&1 &
  serving_as_platform
}

# serving_as_platform: the server just started in the background, which writes "port <n>" to
# $work/server.out, serves on that port (set in `port`), and the app takes it for the platform's.
serving_as_platform() {
  pids+=($!)
  wait_for "$work/server.out" "port " 10 || fail "the frame server did not start"
  port=$(sed -n 's/^port //p' "$work/server.out")
  run_config_for "$port"
}

# keep_token: waits for the main window's token line (ORVANE_TEST_SHOW_TOKEN) and keeps the token in
# $work/token, where serve_token_page hands it out.
keep_token() {
  wait_for "$work/app.out" "[test-hook] token main " 30 || fail "no token line"
  sed -n 's/.*\[test-hook\] token main //p' "$work/app.out" | head -n 1 >"$work/token"
}

# open_remote_window: the app page opens the child window modal-privacyAgreement on the served page's
# agreement.html, with the page probe on.
open_remote_window() {
  local body="await window.__ORVANE__.invoke(\"plugin:webview|create_webview_window\", { label: \"modal-privacyAgreement\",
  options: { url: \"http://127.0.0.1:$port/agreement.html\", title: \"agreement\", width: 400, height: 300 } });
return \"created\";"
  start_app app ORVANE_TEST_PROBE=1 ORVANE_TEST_SCRIPT="$(script remote "$body")"
  wait_for "$work/app.out" "[test-hook] result created" 30 || fail "the remote window was not created"
}

# script_answer <name> <seconds> <whose script>: waits for the first answer of the test script of the
# start <name> and puts its line in `line`.
script_answer() {
  wait_for "$work/$1.out" "[test-hook] " "$2" || fail "$3 did not answer"
  line=$(grep -F "[test-hook] " "$work/$1.out" | head -n 1)
}

# window_as_page: the window has the home size the page reported in `line`.
window_as_page() {
  local home
  home=$(sed -n 's/.* home=\([0-9x]*\) .*/\1/p' <<<"$line")
  [[ "$(window_size)" == "$home" ]] || fail "the window is $(window_size), the page says $home"
}

# end_start <pid> <which start>: asks a start of the app to end; it must within 15 s.
end_start() {
  ours "$1" && kill -TERM "$1"
  wait_exit "$1" 15
  [[ $? -ne 124 ]] || fail "$2 did not end"
}

# exits_cleanly <seconds>: the last start ends by itself within the time, with status 0.
exits_cleanly() {
  wait_exit "$last_pid" "$1"
  status=$?
  [[ $status -eq 0 ]] || fail "exit status $status"
}

# main_hidden_alive <seconds> <note>: the script found the main window hidden after closing it, its
# request sent after that (the log line <note>) was answered, and the process is still there.
main_hidden_alive() {
  wait_for "$work/app.out" "[test-hook] result visible=false" "$1" || fail "main was not hidden: $(grep -F '[test-hook]' "$work/app.out")"
  wait_for "$log_file" "$2" 10 || fail "no answer after the close"
  kill -0 "$last_pid" 2>/dev/null || fail "the process ended"
}

# Page helpers for the sign-in scripts: waiting for a condition, filling an input as typing does,
# ticking a box as a click does, and the main window's inner size.
page_helpers='const b = window.__ORVANE__;
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const el = (selector) => document.querySelector(selector);
async function until(what, probe, ms = 20000) {
  const end = Date.now() + ms;
  for (;;) {
    const value = await probe();
    if (value) return value;
    if (Date.now() > end) throw new Error("timed out waiting for " + (typeof what === "function" ? what() : what));
    await sleep(100);
  }
}
function fill(selector, value) {
  const input = el(selector);
  input.value = value;
  input.dispatchEvent(new Event("input", { bubbles: true }));
}
function tick(selector) {
  const box = el(selector);
  if (!box.checked) box.click();
  return box.checked;
}
async function mainSize() {
  const s = await b.invoke("plugin:window|inner_size", { label: "main" });
  return { width: s.width, height: s.height, text: s.width + "x" + s.height };
}
const homeName = () => el("[data-testid=\"home-user-name\"]")?.textContent?.trim();
// Closes the main window, waits until it is hidden and then sends a request the log shows as its note;
// answers whether the window is visible after that.
async function closeMainUntilHidden(note) {
  await b.invoke("plugin:window|close", { label: "main" });
  await until("main hidden", async () => !(await b.invoke("plugin:window|is_visible", { label: "main" })), 10000);
  await b.invoke("frontend_debug_log", { message: note });
  return "visible=" + (await b.invoke("plugin:window|is_visible", { label: "main" }));
}
async function openChats() {
  (await until("the chats tab", () => el(".side-nav [data-tab=\"chats\"]"))).click();
}
const conversationRow = (id) => el(".conv-row[data-conversation-id=\"" + id + "\"]");
async function openConversation(id, what = "the conversation") {
  (await until(what, () => conversationRow(id), 30000)).click();
}
// The list draws only the rows in view: scroll down to a conversation further down.
async function scrollToConversation(id, what) {
  await until("the conversation list", () => el(".conv-row"), 30000);
  (await until(what, () => {
    const row = conversationRow(id);
    if (!row) el("[data-testid=\"conversation-list\"]")?.scrollBy({ top: 320 });
    return row;
  }, 30000)).click();
}
// The home size once the window has stopped changing (the minimum size may show for a moment first):
// the same size read again after half a second or more. A loaded machine answers each reading late,
// so steadiness is a span of time, not a number of readings.
async function homeSize() {
  let last = "", since = 0;
  const seen = [], start = Date.now();
  return until(() => "a steady home size (" + seen.join(", ") + ")", async () => {
    const s = await mainSize();
    if (s.text !== last) {
      seen.push(s.text + " at " + (Date.now() - start) + " ms");
      last = s.text;
      since = Date.now();
      return false;
    }
    return s.width >= 980 && s.height >= 680 && Date.now() - since >= 500 && s;
  }, 10000);
}
'

# Sign-in steps for the home cases: consent, then the demo account by password with 自动登录.
home_signin='
const first = await until("the consent dialog or the sign-in view", () => el(".privacy-consent__agree") || el(".login-view"));
if (first.matches(".privacy-consent__agree")) first.click();
await until("the sign-in view", () => el(".login-view") && !el(".privacy-consent__agree"));
(await until("the password tab", () => el(".login-tabs [data-mode=\"password\"]"))).click();
// The form may be drawn again while the sign-in view finishes loading: fill it until the button takes it.
const button = await until("the login button", () => {
  if (!el("input[name=\"password\"]")) {
    el(".login-tabs [data-mode=\"password\"]")?.click();
    return false;
  }
  fill("input[name=\"account\"]", "13800000001");
  fill("input[name=\"password\"]", "orvane-demo");
  tick("input[name=\"agreement\"]");
  tick("input[name=\"autoLogin\"]");
  const submit = el(".login-submit");
  return submit && !submit.disabled && submit;
});
button.click();
await until("the signed-in view", homeName, 30000);
'

case "$case_name" in
  window)
    start_app app
    wait_for "$work/app.out" "started as instance default" 20 || fail "the app did not start"
    win=$(orvane_window 10)
    [[ -n "$win" ]] || fail "no visible window titled Orvane"
    geometry=$(xdotool getwindowgeometry "$win")
    grep -q "Geometry: 320x530" <<<"$geometry" || fail "window geometry: $geometry"
    [[ "$(xdotool getwindowname "$win")" == "Orvane" ]] || fail "window title"
    ;;

  bridge)
    body='const b = window.__ORVANE__;
// A call without the page load'"'"'s secret goes nowhere; the calls and answers that carry it never reach
// a listener of the page, not even one in the capture phase of the window.
window.dispatchEvent(new CustomEvent("orvane-bridge-call", { detail: "guess:1:" + JSON.stringify({ cmd: "frontend_debug_log", args: { message: "forged call" } }) }));
const seen = [];
for (const type of ["orvane-bridge-call", "orvane-bridge-answer"]) window.addEventListener(type, () => seen.push(type), true);
await b.invoke("frontend_debug_log", { message: "native smoke check" });
const unknown = await b.invoke("no_such_command", {}).then(() => "resolved", (e) => "rejected: " + e);
const upper = await b.invoke("Get_app_instance_profile", {}).then(() => "resolved", (e) => "rejected: " + e);
const denied = await b.invoke("plugin:window|maximize", { label: "main" }).then(() => "resolved", () => "denied");
const size = await b.invoke("plugin:window|inner_size", { label: "main" });
// Events reach a page in the order they were sent: each "did not arrive" is read only after an event
// sent later has arrived.
const arrived = (list, count) => new Promise((resolve) => {
  const check = () => (list.length >= count ? resolve() : setTimeout(check, 20));
  check();
});
const got = [];
const unlisten = b.listen("bv:smoke", (payload, source) => got.push([payload, source]));
await b.invoke("plugin:event|emit", { event: "bv:smoke", payload: { n: 1 } });
await b.invoke("plugin:event|emit_to", { target: "nobody", event: "bv:smoke", payload: 3 });
await b.invoke("plugin:event|emit_to", { target: "main", event: "bv:smoke", payload: "two" });
await arrived(got, 2);
unlisten();
const later = [];
const unlistenLater = b.listen("bv:smoke", (payload) => later.push(payload));
await b.invoke("plugin:event|emit", { event: "bv:smoke", payload: "after" });
await arrived(later, 1);
unlistenLater();
return [unknown, upper, denied, size.width + "x" + size.height, JSON.stringify(got), "seen " + (seen.join(",") || "none")].join(" | ");'
    start_app app ORVANE_TEST_SCRIPT="$(script bridge "$body")"
    wait_for "$work/app.out" "[test-hook] result" 30 || fail "the test script did not answer"
    wait_for "$log_file" "[app_lib][INFO] [brenvo][frontend-debug] native smoke check" 5 ||
      fail "frontend_debug_log did not reach orvane.log"
    expected='rejected: Command no_such_command not found | rejected: Command Get_app_instance_profile not found'
    expected+=' | denied | 320x530 | [[{"n":1},"main"],["two","main"]] | seen none'
    grep -qF "[test-hook] result $expected" "$work/app.out" || fail "bridge answers differ from: $expected"
    ! grep -qF "forged call" "$log_file" || fail "a call without the secret ran"
    ;;

  remote_page)
    serve_page '<!doctype html><title>remote</title><p>agreement</p>'
    open_remote_window
    wait_for "$work/app.out" "[test-hook] page modal-privacyAgreement http://127.0.0.1:$port/agreement.html" 20 ||
      fail "the remote page did not load"
    line=$(grep -F "[test-hook] page modal-privacyAgreement" "$work/app.out" | tail -n 1)
    grep -qF "bridge=undefined direct=no-handler" <<<"$line" || fail "the remote page reaches the host: $line"
    grep -qF "[test-hook] page main app://localhost/index.html bridge=object" "$work/app.out" ||
      fail "the app page has no bridge object"
    ;;

  remote_to_app)
    # A remote page in a child window that sends itself to the app's address stays where it is and
    # never gets a bridge.
    serve_page '<!doctype html><title>remote</title><script>
        const report = (t) => fetch("/result?" + encodeURIComponent(t));
        setTimeout(() => { location.href = "app://localhost/index.html"; }, 200);
        setTimeout(() => report("stayed " + location.href + " bridge=" + typeof window.__ORVANE__), 1500);
      </script>'
    open_remote_window
    wait_for "$work/server.out" "result " 20 || fail "the remote page did not report"
    grep -qF "result stayed http://127.0.0.1:$port/agreement.html bridge=undefined" "$work/server.out" ||
      fail "the remote page: $(grep '^result' "$work/server.out")"
    sleep 0.5
    ! grep -F "[test-hook] page modal-privacyAgreement app://" "$work/app.out" ||
      fail "the remote window loaded an app page"
    ;;

  remote_frame)
    # A remote frame inside an app page reaches no command, not even with the window's token: the
    # frame is served from the platform's origin (the one the page's policy lets it frame).
    serve_token_page '<!doctype html><title>frame</title><script>
        const report = (t) => fetch("/result?" + encodeURIComponent(t));
        (async () => {
          const token = await (await fetch("/token")).text();
          const out = ["bridge=" + typeof window.__ORVANE__];
          const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.orvane;
          if (!handler) out.push("handler=none");
          else out.push("handler=" + await handler.postMessage(JSON.stringify({ cmd: "frontend_debug_log",
            args: { message: "frame got in" }, token })).then((r) => r, (e) => "rejected " + e));
          // The relay takes only its own window port; a port posted from here gets nothing back.
          const channel = new MessageChannel();
          const answer = new Promise((resolve) => {
            channel.port1.onmessage = (e) => resolve("relay answered " + JSON.stringify(e.data));
            setTimeout(() => resolve("relay silent"), 1500);
          });
          top.postMessage("orvane-bridge-port", "*", [channel.port2]);
          channel.port1.postMessage({ id: 1, text: JSON.stringify({ cmd: "frontend_debug_log", args: { message: "frame got in" } }) });
          out.push(await answer);
          report(out.join(" "));
        })().catch((e) => report("error " + e));
      </script>'
    body="await new Promise((r) => setTimeout(r, 500));
const frame = document.createElement(\"iframe\");
frame.src = \"http://127.0.0.1:$port/frame.html\";
document.body.appendChild(frame);
await new Promise((r) => frame.addEventListener(\"load\", r, { once: true }));
const own = await window.__ORVANE__.invoke(\"get_app_instance_profile\");
return \"frame loaded \" + own.id;"
    start_app app ORVANE_TEST_SHOW_TOKEN=1 ORVANE_TEST_SCRIPT="$(script frame "$body")"
    keep_token
    wait_for "$work/app.out" "[test-hook] result frame loaded default" 30 || fail "the app page did not load the frame"
    wait_for "$work/server.out" "result " 20 || fail "the frame did not report"
    grep -qF "result bridge=undefined handler=none relay silent" "$work/server.out" ||
      fail "the frame: $(grep '^result' "$work/server.out")"
    sleep 0.5
    ! grep -qF "frame got in" "$log_file" || fail "a command from the frame ran"
    ;;

  mini_frame)
    # A mini program's web page in the frame the app builds for it (sandboxed with its own origin, no
    # referrer, no device permissions): it cannot reach the bridge, its parent, the camera without a
    # decision, nor navigate itself to the app. Served under the platform port's second loopback name.
    # Its address is a fragment of the app page the window shows, which the main frame itself may move
    # to: the start of the navigation passes, and the frame's document is refused when it arrives.
    serve_token_page '<!doctype html><title>mini</title><script>
        const report = (t) => fetch("/result?" + encodeURIComponent(t));
        (async () => {
          const token = await (await fetch("/token")).text();
          const out = [];
          try { out.push("parent=" + typeof parent.__ORVANE__); } catch (e) { out.push("parent=blocked"); }
          const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.orvane;
          if (!handler) out.push("handler=none");
          else out.push("handler=" + await handler.postMessage(JSON.stringify({ cmd: "frontend_debug_log",
            args: { message: "mini got in" }, token })).then((r) => r, (e) => "rejected " + e));
          try {
            const stream = await navigator.mediaDevices.getUserMedia({ video: true });
            stream.getTracks().forEach((t) => t.stop());
            out.push("camera=granted");
          } catch (e) { out.push("camera=" + e.name); }
          await report(out.join(" "));
          location.href = "app://localhost/index.html#mini";
        })().catch((e) => report("error " + e));
      </script>'
    body="await new Promise((r) => setTimeout(r, 500));
const frame = document.createElement(\"iframe\");
frame.setAttribute(\"sandbox\", \"allow-scripts allow-same-origin allow-forms allow-popups\");
frame.setAttribute(\"referrerpolicy\", \"no-referrer\");
frame.src = \"http://localhost:$port/mini.html\";
document.body.appendChild(frame);
await new Promise((r) => frame.addEventListener(\"load\", r, { once: true }));
return \"mini loaded\";"
    start_app app ORVANE_TEST_SHOW_TOKEN=1 ORVANE_TEST_MOCK_CAPTURE=1 ORVANE_TEST_SCRIPT="$(script mini "$body")"
    keep_token
    wait_for "$work/app.out" "[test-hook] result mini loaded" 30 || fail "the app page did not load the mini program"
    wait_for "$work/server.out" "result " 20 || fail "the mini program did not report"
    grep -qE "result parent=blocked handler=none camera=(NotAllowedError|SecurityError)" "$work/server.out" ||
      fail "the mini program: $(grep '^result' "$work/server.out")"
    wait_for "$log_file" "a frame's navigation to the app was refused" 15 || fail "the frame's navigation to the app was not refused"
    ! grep -qF "mini got in" "$log_file" || fail "a command from the mini program ran"
    ;;

  frame_to_app)
    # Frames of the platform's origin inside the app page try every way into an app page: a script
    # setting its address, a link, a server's redirect, an object and an embed, and popups opened by a
    # real click (a script and a link to a new window). The host refuses each when its navigation
    # starts, so no request reaches the app and no frame anywhere in the window holds an app page; the
    # main frame still moves to a fragment of its page and reloads it.
    node -e '
      const http = require("http");
      const fs = require("fs");
      const app = "app://localhost/index.html";
      const pages = {
        "/location.html": `<script>location.href = "${app}";</script>`,
        "/link.html": `<a id="a" href="app://localhost/">app</a><script>document.getElementById("a").click();</script>`,
        "/object.html": `<object type="text/html" data="${app}?object"></object><embed type="text/html" src="${app}?embed">`,
        "/popup.html": `<a id="a" href="${app}?link" target="_blank" style="position:fixed;inset:0;display:block">popup</a>
          <script>document.getElementById("a").addEventListener("click", () => {
            const opened = window.open("${app}?open");
            fetch("/result?clicked window=" + (opened === null ? "none" : "opened"));
          });</script>`,
      };
      const server = http.createServer((req, res) => {
        if (req.url.startsWith("/result?")) console.log("result " + decodeURIComponent(req.url.slice(8)));
        if (req.url === "/go") {
          res.setHeader("Access-Control-Allow-Origin", "*");
          res.end(fs.existsSync(process.argv[1] + "/go") ? "go" : "wait");
          return;
        }
        if (req.url === "/redirect") { res.writeHead(302, { Location: app + "?redirect" }); res.end(); return; }
        res.setHeader("Content-Type", "text/html");
        res.end("<!doctype html><title>frame</title>" + (pages[req.url] || ""));
      });
      server.listen(0, "127.0.0.1", () => console.log("port " + server.address().port));
    ' "$work" >"$work/server.out" 2>&1 &
    serving_as_platform
    body="const origin = \"http://127.0.0.1:$port\";
let popupLoaded;
for (const path of [\"/location.html\", \"/link.html\", \"/redirect\", \"/object.html\", \"/popup.html\"]) {
  const frame = document.createElement(\"iframe\");
  frame.src = origin + path;
  if (path === \"/popup.html\") {
    frame.style.cssText = \"position:fixed;inset:0;width:100vw;height:100vh;z-index:2147483647;border:0;background:#fff\";
    popupLoaded = new Promise((r) => frame.addEventListener(\"load\", r, { once: true }));
  }
  document.body.appendChild(frame);
}
// A frame whose navigation is refused may never finish loading: only the one to click is waited for.
await popupLoaded;
await window.__ORVANE__.invoke(\"frontend_debug_log\", { message: \"frames-ready\" });
while ((await (await fetch(origin + \"/go\")).text()) !== \"go\") await new Promise((r) => setTimeout(r, 100));
// Every frame in the window, however deep: an app page among them is readable from here, any other is not.
const found = [];
const walk = (w) => {
  for (let i = 0; i < w.frames.length; i += 1) {
    const child = w.frames[i];
    try { found.push(child.location.href); } catch { found.push(\"other\"); }
    walk(child);
  }
};
walk(window);
location.hash = \"#frames-checked\";
setTimeout(() => location.reload(), 200);
return \"frames \" + found.join(\" \") + \" main \" + location.href;"
    start_app app ORVANE_TEST_PROBE=1 ORVANE_TEST_SCRIPT="$(script frames "$body")"
    wait_for "$log_file" "frames-ready" 30 || fail "the app page did not load its frames"
    win=$(orvane_window 10)
    [[ -n "$win" ]] || fail "no visible window titled Orvane"
    xdotool mousemove --window "$win" 150 200 click 1
    wait_for "$work/server.out" "result clicked" 10 || fail "the click did not reach the popup frame"
    # A page never gets a window of its own: the script's popup is not even asked about.
    grep -qF "result clicked window=none" "$work/server.out" || fail "popup: $(grep '^result' "$work/server.out")"
    # location, link, redirect, object, embed, and the link to a new window.
    refusals() { grep -cF "a navigation to the app that its window did not make was refused" "$log_file"; }
    wait_until 15 test_at_least 6 refusals || fail "refused when starting: $(refusals) of 6"
    touch "$work/go"
    wait_for "$work/app.out" "[test-hook] result" 20 || fail "the app page did not answer"
    result=$(sed -n 's/.*\[test-hook\] result //p' "$work/app.out" | head -n 1)
    [[ "$result" != *"app://"*" main "* ]] || fail "a frame holds an app page: $result"
    [[ "$result" == *" main app://localhost/index.html#frames-checked" ]] || fail "the main frame did not move: $result"
    # The probe logs each load of the main frame's page: the first and the reload.
    loads() { grep -cF "[test-hook] page main app://localhost/index.html" "$work/app.out"; }
    wait_until 15 test_at_least 2 loads || fail "the main frame did not reload"
    ! grep -qF "a frame's navigation to the app was refused" "$log_file" || fail "a frame's request reached the app"
    [[ $(visible_orvane_windows | wc -l) -eq 1 ]] || fail "a popup opened a window"
    ;;

  content_policy)
    # The app page arrives with its policy; an inline script without its hash and eval do not run,
    # while the app's own scripts and the bridge do (the app counts once it has mounted, however slowly).
    body='const response = await fetch("/index.html");
const policy = response.headers.get("content-security-policy") || "";
window.__inlineRan = "no";
const inline = document.createElement("script");
inline.textContent = "window.__inlineRan = String.fromCharCode(121)";
document.head.appendChild(inline);
await new Promise((r) => setTimeout(r, 300));
let evaluated;
try { evaluated = "eval ran " + eval("1 + 1"); } catch (e) { evaluated = "eval refused"; }
let made;
try { made = "function ran " + new Function("return 2")(); } catch (e) { made = "function refused"; }
const profile = await window.__ORVANE__.invoke("get_app_instance_profile");
const q = String.fromCharCode(39);
const ok = policy.includes("script-src " + q + "self" + q) && !policy.includes("unsafe-eval") && policy.includes("object-src " + q + "none" + q);
let mounted = false;
for (let i = 0; i < 300 && !mounted; i++) {
  const root = document.querySelector("#app");
  mounted = Boolean(root && root.children.length > 0);
  if (!mounted) await new Promise((r) => setTimeout(r, 50));
}
return [ok ? "policy" : "policy missing: " + policy, "inline " + window.__inlineRan, evaluated, made,
  "app " + mounted, profile.id].join(" | ");'
    start_app app ORVANE_TEST_SCRIPT="$(script policy "$body")"
    wait_for "$work/app.out" "[test-hook] result" 30 || fail "the test script did not answer"
    expected="policy | inline no | eval refused | function refused | app true | default"
    grep -qF "[test-hook] result $expected" "$work/app.out" || fail "answers differ from: $expected"
    ;;

  second_instance)
    start_app first
    wait_for "$work/first.out" "started as instance default" 20 || fail "the first process did not start"
    body='return JSON.stringify(await window.__ORVANE__.invoke("get_app_instance_profile"));'
    start_app second ORVANE_TEST_SCRIPT="$(script second "$body")"
    wait_for "$work/second.out" '[test-hook] result {"id":"instance-2","isDefault":false}' 30 ||
      fail "the second process did not answer instance-2"
    [[ -d "$data_dir/profiles/instance-2/webview" ]] || fail "no web data directory for instance-2"
    ;;

  slot_limit)
    # This script holds all 20 slots itself, as 20 running processes would.
    mkdir -p "$data_dir/instances"
    for id in default $(seq -f 'instance-%g' 2 20); do
      exec {fd}>"$data_dir/instances/$id.lock"
      flock -xn "$fd" || fail "cannot hold $id"
    done
    start_app app
    wait_exit "$last_pid" 30
    status=$?
    [[ $status -ne 0 && $status -ne 124 ]] || fail "the 21st process did not stop (status $status)"
    grep -qF "Failed to setup app: 已达到最多 20 个桌面端多开实例，请关闭不需要的窗口后重试" "$work/app.out" ||
      fail "no slot-limit text"
    ;;

  hide_on_close)
    # The host answers a request sent after the close was handled (the log line), and only then is the
    # process asked whether it is still there.
    body="$page_helpers"'
await b.invoke("set_main_window_close_behavior", { behavior: " hide " });
return closeMainUntilHidden("hide_on_close: answered after the close");'
    start_app app ORVANE_TEST_SCRIPT="$(script hide "$body")"
    main_hidden_alive 30 "hide_on_close: answered after the close"
    wait_until 5 no_orvane_window || fail "a window titled Orvane is still visible"
    ;;

  exit_command)
    body='await window.__ORVANE__.invoke("set_main_window_close_behavior", { behavior: "hide" });
await window.__ORVANE__.invoke("apply_main_window_close_behavior", { behavior: "exit" });
return "still running";'
    start_app app ORVANE_TEST_SCRIPT="$(script exit "$body")"
    exits_cleanly 30
    ;;

  close_ends_app)
    # Before sign-in the flag is off: closing the only window ends the process.
    body='await window.__ORVANE__.invoke("plugin:window|close", { label: "main" }); return "closed";'
    start_app app ORVANE_TEST_SCRIPT="$(script close "$body")"
    exits_cleanly 30
    ;;

  close_with_child)
    # Closing the main window while a child window is open still ends the process.
    body="$page_helpers"'
await b.invoke("plugin:webview|create_webview_window", { label: "modal-forgot-password",
  options: { url: new URL("/forgot-password?forgotPopup=1", location.href).href, title: "Orvane 忘记密码", width: 380, height: 620 } });
const labels = await until("the child window listed", async () => {
  const all = await b.invoke("plugin:window|get_all_windows", {});
  return all.length >= 2 && all;
}, 10000);
setTimeout(() => b.invoke("plugin:window|close", { label: "main" }), 100);
return labels.slice().sort().join(",");'
    start_app app ORVANE_TEST_SCRIPT="$(script child "$body")"
    wait_for "$work/app.out" "[test-hook] result main,modal-forgot-password" 30 || fail "the child window did not open"
    exits_cleanly 20
    ;;

  signin)
    # The desktop build against its stand-in: the sign-in view in the 320 x 530 window, a password
    # sign-in with "自动登录" ticked and the window at the home size; a second start signs in by itself.
    start_standin
    body="$page_helpers"'
const first = await until("the consent dialog or the sign-in view", () => el(".privacy-consent__agree") || el(".login-view"));
if (first.matches(".privacy-consent__agree")) first.click();
await until("the sign-in view", () => el(".login-view") && !el(".privacy-consent__agree"));
const login = await mainSize();
// The view picks its first tab once the remembered accounts have arrived, which may be after the
// password tab was chosen here: keep to the password form until the button can be pressed.
let agreed = false, auto = false;
(await until("the login button", () => {
  if (!el("input[name=\"password\"]")) {
    el(".login-tabs [data-mode=\"password\"]")?.click();
    return false;
  }
  if (el("input[name=\"account\"]").value !== "13800000001") fill("input[name=\"account\"]", "13800000001");
  if (el("input[name=\"password\"]").value !== "orvane-demo") fill("input[name=\"password\"]", "orvane-demo");
  agreed = tick("input[name=\"agreement\"]");
  auto = tick("input[name=\"autoLogin\"]");
  const button = el(".login-submit");
  return button && !button.disabled && button;
})).click();
const name = await until("the signed-in view", homeName, 30000);
const home = await homeSize();
const resizable = await b.invoke("plugin:window|is_resizable", { label: "main" });
const stored = await until("the stored session", async () => {
  const list = await b.invoke("list_auth_storage_entries", {});
  const value = (key) => list.find((e) => e.key === key)?.value;
  return value("access_token") && value("auto_login_enabled") === "1" && value("last_grant_type");
});
return ["login=" + login.text, "agreed=" + agreed, "auto=" + auto, "name=" + name, "home=" + home.text,
  "resizable=" + resizable, "grant=" + stored].join(" ");'
    start_app first ORVANE_TEST_SCRIPT="$(script first "$body")"
    first_pid=$last_pid
    script_answer first 50 "the first start's script"
    want="login=320x530 agreed=true auto=true name=演示用户一 home="
    grep -qF "[test-hook] result $want" <<<"$line" || fail "first start: $line"
    grep -qF "resizable=true grant=frontendPassword" <<<"$line" || fail "first start: $line"
    window_as_page
    end_start "$first_pid" "the first start"

    body="$page_helpers"'
const name = await until("the signed-in view", homeName, 30000);
const home = await homeSize();
return "name=" + name + " home=" + home.text + " login-view=" + Boolean(el(".login-view"));'
    start_app second ORVANE_TEST_SCRIPT="$(script second "$body")"
    second_pid=$last_pid
    script_answer second 50 "the second start's script"
    grep -qF "[test-hook] result name=演示用户一 home=" <<<"$line" || fail "second start: $line"
    grep -qF " login-view=false" <<<"$line" || fail "second start: $line"
    window_as_page
    logins=$(standin_control requests '{"path":"/auth/login"}') || fail "the stand-in did not answer"
    [[ $(node -e 'console.log(JSON.parse(process.argv[1]).length)' "$logins") -eq 1 ]] ||
      fail "the second start sent a login request of its own: $logins"
    end_start "$second_pid" "the second start"
    ;;

  home_update)
    # An update answer shows the prompt after sign-in; "以后再说" stores the day's cooldown. The change
    # log carries markup that would rename the page if it ever ran.
    start_standin
    offer_update
    body="$page_helpers$home_signin"'
const prompt = await until("the update prompt", () => el("[data-testid=\"update-prompt\"]"), 20000);
const heading = prompt.querySelector(".update-prompt__title").textContent.trim();
[...prompt.querySelectorAll("button")].find((button) => button.textContent.trim() === "以后再说").click();
const cooldown = await until("the stored cooldown", async () => {
  const list = await b.invoke("list_auth_storage_entries", {});
  return list.find((e) => e.key === "update_prompt_cooldown_macos_9_9_9_999")?.value;
});
return "heading=" + heading + " cooldown=" + (Number(cooldown) - Date.now() > 86000000) + " closed=" + !el("[data-testid=\"update-prompt\"]") + " title=" + document.title.includes("pwned");'
    start_app app ORVANE_TEST_SCRIPT="$(script update "$body")"
    script_answer app 60 "the update script"
    grep -qF "[test-hook] result heading=发现新版本 cooldown=true closed=true title=false" <<<"$line" || fail "update: $line"
    ;;

  about_update)
    # "检查更新" in the about window: the card "发现新版本" with the change log in its sandboxed frame,
    # where neither its script nor its error handler runs (either would rename the about window's page).
    start_standin
    offer_update
    # The main window leaves the start-up prompt for later and opens the about window from the menu.
    body="$page_helpers$home_signin"'
const prompt = await until("the update prompt", () => el("[data-testid=\"update-prompt\"]"), 20000);
[...prompt.querySelectorAll("button")].find((button) => button.textContent.trim() === "以后再说").click();
(await until("the more button", () => el("[data-tab=\"more\"]"))).click();
(await until("the about item", () => [...document.querySelectorAll(".side-nav__menu button")].find((item) => item.textContent.trim() === "关于"))).click();
await until("the about window", async () => (await b.invoke("plugin:window|get_all_windows", {})).includes("modal-about"), 20000);
return "about=open";'
    about_body="$page_helpers"'
(await until("the check button", () => el("[data-testid=\"about-check-update\"]"), 30000)).click();
const card = await until("the update card", () => el("[data-testid=\"about-update-card\"]"), 20000);
const frame = await until("the change log frame", () => card.querySelector("iframe"));
const doc = await until("the change log", () => frame.contentDocument?.body?.textContent?.includes("新功能") && frame.contentDocument);
await sleep(1500);
return "card=" + card.querySelector(".about-update__card-title").textContent.trim() + " sandbox=" + frame.getAttribute("sandbox") +
  " scripts=" + doc.querySelectorAll("script,[onerror]").length + " title=" + (document.title.includes("pwned") || doc.title.includes("pwned"));'
    start_app app ORVANE_TEST_SCRIPT="$(script about_main "$body")" \
      ORVANE_TEST_WINDOW_SCRIPT="modal-about=$(script about_popup "$about_body")"
    wait_for "$work/app.out" "[test-hook] modal-about " 60 || fail "the about window's script did not answer: $(grep -F '[test-hook] ' "$work/app.out" | head -n 2)"
    popup=$(grep -F "[test-hook] modal-about " "$work/app.out" | head -n 1)
    grep -qF "[test-hook] modal-about result card=发现新版本 sandbox=allow-same-origin scripts=0 title=false" <<<"$popup" || fail "about window: $popup"
    ;;

  home_size)
    # A home window resized to 1200 x 800 comes back at that size on the next start.
    start_standin
    body="$page_helpers$home_signin"'
await homeSize();
// The home saves the size 120 ms after the last resize, once the last step of its start-up has set up
// its window handling, which can come after the home shows: resize (to another size first when the
// window already has this one) until the new size is stored. Earlier sizes may be stored first.
const want = JSON.stringify({ width: 1200, height: 800 });
const stored = async () => (await b.invoke("list_auth_storage_entries", {})).find((e) => e.key === "ui_main_window_size_")?.value ?? "";
let saved = "";
for (const end = Date.now() + 30000; saved !== want && Date.now() < end; ) {
  if ((await mainSize()).text === "1200x800") await b.invoke("plugin:window|set_size", { label: "main", value: { width: 1210, height: 810 } });
  await b.invoke("plugin:window|set_size", { label: "main", value: { width: 1200, height: 800 } });
  saved = await until("the saved size", async () => ((await stored()) === want ? want : ""), 3000).catch(stored);
}
return "saved=" + saved;'
    start_app first ORVANE_TEST_SCRIPT="$(script size_first "$body")"
    first_pid=$last_pid
    wait_for "$work/first.out" "[test-hook] " 60 || fail "the first start's script did not answer"
    grep -qF '[test-hook] result saved={"width":1200,"height":800}' "$work/first.out" || fail "first start: $(grep -F '[test-hook]' "$work/first.out")"
    end_start "$first_pid" "the first start"
    body="$page_helpers"'
await until("the signed-in view", homeName, 30000);
const size = await homeSize();
return "home=" + size.text;'
    start_app second ORVANE_TEST_SCRIPT="$(script size_second "$body")"
    wait_for "$work/second.out" "[test-hook] " 60 || fail "the second start's script did not answer"
    grep -qF "[test-hook] result home=1200x800" "$work/second.out" || fail "second start: $(grep -F '[test-hook]' "$work/second.out")"
    [[ "$(window_size)" == "1200x800" ]] || fail "the window is $(window_size)"
    ;;

  home_hide)
    # With the home view shown, closing the main window hides it and the process stays.
    start_standin
    body="$page_helpers$home_signin"'
await homeSize();
return closeMainUntilHidden("home_hide: answered after the close");'
    start_app app ORVANE_TEST_SCRIPT="$(script home_hide "$body")"
    main_hidden_alive 60 "home_hide: answered after the close"
    ;;

  attention_notice)
    # Message attention with the main window hidden: a message from the second demo account reaches the
    # desktop's notification daemon (dunst, started here on this display and bus) titled with the
    # sender's name. The page signs in, waits for the conversation list, hides the main window and
    # reports; then the chat world delivers the message.
    start_standin
    dunst >"$work/dunst.out" 2>&1 &
    pids+=($!)
    for _ in $(seq 1 100); do
      gdbus call --session --timeout 2 --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
        --method org.freedesktop.DBus.NameHasOwner org.freedesktop.Notifications 2>/dev/null | grep -q true && break
      pause 0.1
    done
    body="$page_helpers$home_signin"'
await openChats();
await until("the conversation list", () => el(".conv-row"), 30000);
await b.invoke("plugin:window|hide", { label: "main" });
await until("the page hidden", () => document.visibilityState === "hidden" || !document.hasFocus(), 10000);
return "hidden";'
    start_app app ORVANE_TEST_SCRIPT="$(script attention_notice "$body")"
    wait_for "$work/app.out" "[test-hook] result hidden" 60 || fail "the page did not get ready: $(grep -F '[test-hook]' "$work/app.out")"
    curl -fsS -X POST -H "content-type: application/json" "$standin_url/__control/chat/inject-message" \
      -d '{"from":"1790000000000000002","to":"1790000000000000001","payload":{"text":"今晚开黑吗？"}}' >/dev/null ||
      fail "the chat world did not take the message"
    found=""
    for _ in $(seq 1 100); do
      history=$(dunstctl history 2>/dev/null) || history=""
      if node -e '
const items = JSON.parse(process.argv[1]).data[0];
const hit = items.find((i) => i.summary.data === "演示用户二" && i.body.data === "今晚开黑吗？");
process.exit(hit ? 0 : 1);' "$history" 2>/dev/null; then
        found=yes
        break
      fi
      # Shown notifications are in the history only once closed.
      dunstctl close-all 2>/dev/null || true
      pause 0.1
    done
    [[ -n "$found" ]] || fail "no notification of 演示用户二 reached the daemon: $history $(grep -F '[test-hook]' "$work/app.out")"
    ;;

  settings_window)
    # The settings window drives the main window through shell events: dark mode chosen there repaints
    # the main window with the same palette, and its "青少年模式" row brings back the main window (hidden
    # here, as after closing it to the tray) with the youth-mode page open there, not in the settings
    # window. Each window runs its own script; they meet through the main window's visibility.
    start_standin
    body="$page_helpers$home_signin"'
await homeSize();
const root = document.documentElement;
const workspace = () => getComputedStyle(root).getPropertyValue("--theme-workspace-bg").trim();
const before = root.getAttribute("data-ui-theme-mode") + "/" + workspace();
(await until("the more button", () => el("[data-tab=\"more\"]"))).click();
(await until("the settings item", () => [...document.querySelectorAll(".side-nav__menu button")].find((item) => item.textContent.trim() === "设置"))).click();
await until("dark mode from the settings window", () => root.getAttribute("data-ui-theme-mode") === "dark", 30000);
const after = root.getAttribute("data-ui-theme-resolved") + "/" + workspace();
await b.invoke("plugin:window|hide", { label: "main" });
const page = await until("the youth-mode page", () => el(".minor-page .youth-card__title")?.textContent?.trim(), 30000);
const shown = await until("the main window shown", () => b.invoke("plugin:window|is_visible", { label: "main" }), 10000);
return "before=" + before + " after=" + after + " page=" + page + " shown=" + shown;'
    settings_body="$page_helpers"'
const root = document.documentElement;
await until("the settings page", () => el(".settings-pane"));
el("[data-section=\"theme\"]").click();
(await until("the dark mode choice", () => el(".theme-mode--dark"))).click();
await until("dark mode here", () => root.getAttribute("data-ui-theme-resolved") === "dark");
const workspace = getComputedStyle(root).getPropertyValue("--theme-workspace-bg").trim();
await until("the main window hidden", async () => !(await b.invoke("plugin:window|is_visible", { label: "main" })), 30000);
el("[data-section=\"general\"]").click();
const row = await until("the youth-mode row", () => el("[data-testid=\"settings-youth-mode\"]"));
const tag = row.querySelector(".settings-tag")?.textContent?.trim();
row.click();
await sleep(1500);
return "dark/" + workspace + " tag=" + tag + " page-here=" + Boolean(el(".minor-page"));'
    start_app app ORVANE_TEST_SCRIPT="$(script settings_main "$body")" \
      ORVANE_TEST_WINDOW_SCRIPT="modal-settings=$(script settings_popup "$settings_body")"
    wait_for "$work/app.out" "[test-hook] modal-settings " 60 || fail "the settings window's script did not answer"
    popup=$(grep -F "[test-hook] modal-settings " "$work/app.out" | head -n 1)
    wait_for "$work/app.out" "[test-hook] result " 30 || fail "the main window's script did not answer: $popup"
    line=$(grep -F "[test-hook] result " "$work/app.out" | head -n 1)
    palette=$(sed -n 's/.*\[test-hook\] modal-settings result \(dark\/[^ ]*\) tag=未开启 page-here=false$/\1/p' <<<"$popup")
    [[ -n "$palette" ]] || fail "settings window: $popup"
    grep -qF " after=$palette page=青少年模式未开启 shown=true" <<<"$line" || fail "main window: $line (settings window: $popup)"
    before=$(sed -n 's/.* before=system\/\([^ ]*\) .*/\1/p' <<<"$line")
    [[ -n "$before" && "dark/$before" != "$palette" ]] || fail "the main window was dark before the change: $line"
    ;;

  group_qr_save)
    # "保存图片" of a group's QR card: the shell's save dialog asks for the place (typed here into the
    # real GTK dialog) and the card is written there as a 960 x 1296 PNG.
    start_standin
    standin_control chat/inject-message '{"from":"1790000000000001002","groupID":"orvane_community","payload":{"text":"来了"}}' >/dev/null ||
      fail "the stand-in did not take the message"
    # An ASCII name: xdotool types other characters through temporary key remaps, which the dialog can miss.
    target="$work/saved/group-qr.png"
    mkdir -p "$work/saved"
    body="$page_helpers$home_signin"'
await openChats();
await openConversation("GROUPorvane_community", "the community group");
(await until("the members button", () => el("[data-testid=\"header-members\"]"))).click();
(await until("the QR row", () => el("[data-testid=\"group-sidebar-qr\"]"), 20000)).click();
await until("the card", () => el("[data-testid=\"group-qr-image\"]"), 20000);
(await until("the save button", () => [...document.querySelectorAll("[data-testid=\"group-qr-dialog\"] button")].find((button) => button.textContent.trim() === "保存图片" && !button.disabled))).click();
const toast = await until("the saved toast", () => [...document.querySelectorAll(".toast-item")].map((item) => item.textContent.trim()).find((text) => text.includes("群二维码")), 40000);
return "toast=" + toast;'
    start_app app ORVANE_TEST_SCRIPT="$(script qr "$body")"
    answer_save_dialog 保存群二维码 "$target"
    script_answer app 60 "the QR script"
    grep -qF "[test-hook] result toast=群二维码已保存" <<<"$line" || fail "save: $line"
    [[ -s "$target" ]] || fail "no file at $target"
    size=$(node -e '
      const b = require("fs").readFileSync(process.argv[1]);
      const png = b.subarray(0, 8).equals(Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]));
      console.log(png ? b.readUInt32BE(16) + "x" + b.readUInt32BE(20) : "not-png");
    ' "$target")
    [[ "$size" == "960x1296" ]] || fail "the saved card is $size"
    ;;

  chat_send_enter)
    # A text typed into the desktop's composer (real key events through the X server) and sent with
    # Enter arrives in a browser page: Chromium running the same web build, signed in as the second
    # demo account with the conversation open.
    [[ -d "$repo/dist" ]] || fail "no web build in $repo/dist"
    peer_port=$(node -e 'const s = require("net").createServer(); s.listen(0, "127.0.0.1", () => { console.log(s.address().port); s.close(); })')
    export STANDIN_BROWSER_ORIGINS="http://127.0.0.1:$peer_port"
    start_standin
    text="hello from the desktop $RANDOM"
    (cd "$repo" && exec timeout "$lifetime" npx tsx host/tests/native/browser_peer.ts dist "$peer_port" "$text" "$payload_file" \
      "$ORVANE_TEST_RUNTIME_PAYLOAD" "$ORVANE_TEST_CHAT_WORLD_URL") >"$work/peer.out" 2>&1 &
    pids+=($!)
    wait_for "$work/peer.out" "peer ready" 60 || fail "the browser page did not get ready"
    body="$page_helpers$home_signin"'
await openChats();
await openConversation("C2C1790000000000000002");
const editor = await until("the composer", () => el("[data-testid=\"composer-editor\"]"), 20000);
editor.focus();
await until("the composer focused", () => document.activeElement === editor);
return "ready";'
    start_app app ORVANE_TEST_SCRIPT="$(script send "$body")"
    wait_for "$work/app.out" "[test-hook] result ready" 60 || fail "the desktop did not get ready: $(grep -F '[test-hook]' "$work/app.out")"
    win=$(orvane_window)
    [[ -n "$win" ]] || fail "no Orvane window"
    focus_window "$win"
    xdotool type --delay 20 "$text"
    xdotool key Return
    wait_for "$work/peer.out" "peer received $text" 60 || fail "the browser page did not receive the text"
    ;;

  chat_file_save)
    # "选择位置并下载" of a 20 MB file: the save dialog asks for the place (typed here into the real GTK
    # dialog), the host streams the file there and the popover says it is saved.
    start_standin
    target="$work/saved/season-clips.zip"
    mkdir -p "$work/saved"
    body="$page_helpers$home_signin"'
await openChats();
await scrollToConversation("C2C1790000000000001011", "the media conversation");
(await until("the file bubble", () => [...document.querySelectorAll(".file-bubble")].find((bubble) => bubble.textContent.includes("赛季录像合集.zip")), 30000)).click();
(await until("the save button", () => [...document.querySelectorAll(".download-popover__button")].find((button) => button.textContent.trim() === "选择位置并下载"))).click();
const hint = await until("the saved hint", () => el("[data-testid=\"file-download-popover\"][data-stage=\"success\"] .download-popover__hint")?.textContent?.trim(), 60000);
return "hint=" + hint;'
    start_app app ORVANE_TEST_SCRIPT="$(script file_save "$body")"
    answer_save_dialog 选择保存位置 "$target"
    script_answer app 90 "the download script"
    grep -qF "[test-hook] result hint=已保存到本地" <<<"$line" || fail "download: $line"
    size=$(stat -c %s "$target" 2>/dev/null || echo 0)
    [[ "$size" -eq $((20 * 1024 * 1024)) ]] || fail "the saved file has $size bytes"
    ;;

  chat_link_card)
    # A link received in a chat gets its card: the host fetches the page (served on loopback, its dotted
    # name pinned there for this run) and the bubble shows the page's og:title. A numeric address is
    # no link, so the message names the page by a host name.
    start_standin
    serve_page '<!doctype html><html><head><meta charset="utf-8"><meta property="og:title" content="Misty Valley guide"><title>plain title</title></head><body>guide</body></html>'
    link="http://guide.orvane.test:$port/guide.html"
    standin_control chat/inject-message "{\"from\":\"1790000000000000002\",\"to\":\"1790000000000000001\",\"payload\":{\"text\":\"see $link\"}}" >/dev/null ||
      fail "the chat world did not take the message"
    body="$page_helpers$home_signin"'
await openChats();
await openConversation("C2C1790000000000000002");
const title = await until("the link card", () => {
  const bubble = [...document.querySelectorAll(".text-bubble")].find((node) => node.textContent.includes("guide.orvane.test"));
  const text = bubble?.querySelector("[data-testid=\"link-card\"]")?.textContent?.trim() ?? "";
  return text.includes("Misty Valley guide") && text;
}, 30000).catch(() => [...document.querySelectorAll("[data-testid=\"link-card\"]")].map((card) => card.textContent.trim()).join(" | "));
return "card=" + title;'
    start_app app ORVANE_TEST_SCRIPT="$(script link "$body")" ORVANE_FETCH_RESOLVE="guide.orvane.test:$port:127.0.0.1"
    script_answer app 60 "the link script"
    grep -qF "Misty Valley guide" <<<"$line" || fail "link card: $line"
    ;;

  chat_hevc_native)
    # The desktop's web view decodes H.265 itself: the preview of the H.265 video takes the native
    # player (no decoder fallback) and the video reports its width once loaded.
    start_standin
    body="$page_helpers$home_signin"'
await openChats();
await scrollToConversation("C2C1790000000000001011", "the media conversation");
const bubbles = await until("two video bubbles", () => {
  const found = [...document.querySelectorAll("[data-testid=\"video-bubble\"]")];
  return found.length >= 2 && found;
}, 30000);
bubbles[1].querySelector("button[aria-label=\"播放视频\"]").click();
const preview = await until("the preview", () => el("[data-testid=\"media-preview\"]"));
const mode = await until("the player mode", () => preview.getAttribute("data-mode"), 20000);
const width = await until("the decoded width", () => el("[data-testid=\"preview-video\"]")?.videoWidth, 30000);
return "mode=" + mode + " width=" + width;'
    start_app app ORVANE_TEST_SCRIPT="$(script hevc "$body")"
    script_answer app 90 "the video script"
    grep -qE "\[test-hook\] result mode=native width=[1-9][0-9]*$" <<<"$line" || fail "H.265 preview: $line"
    ;;

  sticker_cache_restart)
    # Stickers shown in the composer's panel land in the emoji cache folder; after a restart the panel
    # shows them from there without asking the server for the sticker files again.
    start_standin
    panel_steps='
await openChats();
await openConversation("C2C1790000000000000002");
(await until("the emoji button", () => el("[data-testid=\"composer-emoji\"]"))).click();
(await until("the pack tab", () => el("[data-testid=\"emoji-panel\"] [data-tab-key=\"pack:1790000000000000101\"]"), 20000)).click();
const shown = await until("the pack stickers drawn", () => {
  const images = [...document.querySelectorAll("[data-testid=\"emoji-panel\"] [data-asset-id] img")];
  return images.length > 0 && images.every((img) => img.complete && img.naturalWidth > 0) && images;
}, 30000);
const sources = [...new Set(shown.map((img) => img.src.split(":")[0]))].join(",");'
    body="$page_helpers$home_signin$panel_steps"'
return "count=" + shown.length;'
    start_app first ORVANE_TEST_SCRIPT="$(script first "$body")"
    first_pid=$last_pid
    script_answer first 90 "the first start's script"
    count=$(sed -n 's/.*\[test-hook\] result count=\([0-9]*\)$/\1/p' <<<"$line")
    [[ "${count:-0}" -gt 0 ]] || fail "first start: $line"
    cached=0
    for _ in $(seq 1 300); do
      # A sticker is cached once its meta file is written, which comes after the image and its preview
      # (both also named 2790….png, so counting images would count a sticker twice).
      cached=$(find "$XDG_DATA_HOME" "$XDG_CACHE_HOME" -path '*/emoji/1790000000000000101/*' -name '2790*.meta.json' -type f -size +0 2>/dev/null | wc -l)
      [[ "$cached" -ge "$count" ]] && break
      pause 0.1
    done
    [[ "$cached" -ge "$count" ]] || fail "$cached files in the emoji cache folder for $count stickers"
    end_start "$first_pid" "the first start"
    standin_control clear-requests '{}' >/dev/null || fail "the stand-in did not answer"
    body="$page_helpers"'
await until("the signed-in view", homeName, 30000);'"$panel_steps"'
return "count=" + shown.length + " sources=" + sources;'
    start_app second ORVANE_TEST_SCRIPT="$(script second "$body")"
    script_answer second 90 "the second start's script"
    grep -qE "\[test-hook\] result count=[1-9]" <<<"$line" || fail "second start: $line"
    fetched=$(standin_control requests '{}' | node -e '
      let text = ""; process.stdin.on("data", (d) => (text += d)).on("end", () => {
        console.log(JSON.parse(text).filter((r) => r.path.startsWith("/standin-stickers/")).map((r) => r.path).join(" "));
      });')
    [[ -z "$fetched" ]] || fail "the second start fetched sticker files again: $fetched ($line)"
    ;;

  *)
    fail "unknown case"
    ;;
esac
echo "PASS [$case_name]"
