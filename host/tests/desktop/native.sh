#!/usr/bin/env bash
# Desktop checks on the real binary: native.sh <path to orvane> <case>. Runs inside dbus-run-session
# (with the bus configuration the case needs); starts its own Xvfb and the desktop daemons it needs,
# and ends every process it started, also on failure.
set -uo pipefail

bin=$1
case_name=$2
work=$(mktemp -d /tmp/orvane-desktop.XXXXXX)
# shellcheck source=../support/native_harness.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/native_harness.sh"
# Services the bus starts on demand (dunst) need the display too.
dbus-update-activation-environment DISPLAY XDG_RUNTIME_DIR XDG_DATA_HOME XDG_CACHE_HOME XDG_CONFIG_HOME >/dev/null 2>&1 ||
  fail "cannot pass the display to the bus"

# background <name> <command...>: a helper process whose output goes to <name>.out.
background() {
  local name=$1
  shift
  "$@" >"$work/$name.out" 2>&1 &
  pids+=($!)
  last_pid=$!
}

# start_app <name> <script body> [VAR=value...]: the binary with a test script for its main page.
start_app() {
  local name=$1 body=$2
  shift 2
  printf '%s\n' "$body" >"$work/$name.js"
  env ORVANE_TEST_SCRIPT="$work/$name.js" "$@" timeout "$lifetime" "$bin" >"$work/$name.out" 2>&1 &
  pids+=($!)
  app_pid=$!
}

# The store's first keychain access runs beside the page; on this display the keyring's system prompt
# may show meanwhile and hold the pointer and keyboard until the access gives up. Input meant for the
# app waits for that.
wait_keychain() {  # wait_keychain <app name>
  wait_for "$work/$1.out" "sealing key:" 15 || true
}

# find_window <title pattern> <seconds>: prints the id of the first visible window whose title matches,
# or nothing when none shows in time.
find_window() {
  local id="" end
  deadline_after end "$2"
  for (( ; ; )); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1)
    [[ -n "$id" ]] && break
    before_deadline "$end" || break
    pause 0.1
  done
  printf '%s' "$id"
}

result_of() { sed -n 's/.*\[test-hook\] result //p' "$work/$1.out" | tail -n 1; }

bus_call() { gdbus call --session --timeout 5 "$@"; }

# The status-notifier watcher and, once an item has registered, its bus name and object path.
start_watcher() {
  background watcher status-notifier-watcher
  for _ in $(seq 1 100); do
    bus_call --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
      --method org.freedesktop.DBus.NameHasOwner org.kde.StatusNotifierWatcher 2>/dev/null | grep -q true && return 0
    pause 0.1
  done
  fail "the status-notifier watcher did not start"
}

find_item() {
  local items
  for _ in $(seq 1 100); do
    items=$(bus_call --dest org.kde.StatusNotifierWatcher --object-path /StatusNotifierWatcher \
      --method org.freedesktop.DBus.Properties.Get org.kde.StatusNotifierWatcher RegisteredStatusNotifierItems 2>/dev/null)
    entry=$(grep -o "'[^']*'" <<<"$items" | tr -d "'" | head -n 1)
    if [[ -n "$entry" ]]; then
      item_service=${entry%%/*}
      # The watcher may list the bus name alone: the item's object is the node that implements it.
      if [[ "$entry" == */* ]]; then
        item_path=/${entry#*/}
      else
        item_path=$(gdbus introspect --session --dest "$item_service" --object-path / --recurse 2>/dev/null |
          awk '/^ *node \// { node = $2 } /interface org.kde.StatusNotifierItem / { print node; exit }')
      fi
      [[ -n "$item_path" ]] && return 0
    fi
    pause 0.1
  done
  fail "no item registered with the watcher: $items"
}

# A recording stand-in for the system handler of web and mail links: each address it is handed goes
# to opened.out.
install_recorder() {
    mkdir -p "$XDG_DATA_HOME/applications" "$XDG_CONFIG_HOME"
    printf '#!/bin/sh\nprintf "%%s\\n" "$1" >>"%s"\n' "$work/opened.out" >"$work/record.sh"
    chmod +x "$work/record.sh"
    printf '[Desktop Entry]\nType=Application\nName=Recorder\nExec=%s %%u\nMimeType=x-scheme-handler/https;x-scheme-handler/http;x-scheme-handler/mailto;\n' \
      "$work/record.sh" >"$XDG_DATA_HOME/applications/orvane-test-recorder.desktop"
    printf '[Default Applications]\nx-scheme-handler/https=orvane-test-recorder.desktop\nx-scheme-handler/http=orvane-test-recorder.desktop\nx-scheme-handler/mailto=orvane-test-recorder.desktop\n' \
      >"$XDG_CONFIG_HOME/mimeapps.list"
}

item_property() {
  bus_call --dest "$item_service" --object-path "$item_path" --method org.freedesktop.DBus.Properties.Get \
    org.kde.StatusNotifierItem "$1"
}

# wait_property <name> <expected answer>: waits until the item's property reads so (5 s at most).
wait_property() {
  local value=""
  for _ in $(seq 1 50); do
    value=$(item_property "$1" 2>/dev/null)
    [[ "$value" == "$2" ]] && return 0
    pause 0.1
  done
  fail "$1: $value (expected $2)"
}

# A bus monitor: its output goes to monitor.out; returns once it watches (the bus takes its name away
# when it becomes a monitor), so no message sent afterwards is missed.
start_monitor() {  # start_monitor <match rule>
  background monitor dbus-monitor --session "$1"
  wait_for "$work/monitor.out" "member=NameLost" 10 || fail "the bus monitor did not start"
}

# wait_history <node check>: dunst's history once the check (a script reading items from argv[1])
# passes on it, in $history; fails with the last history after 5 s.
wait_history() {
  for _ in $(seq 1 50); do
    history=$(dunstctl history 2>/dev/null) && node -e "$1" "$history" 2>/dev/null && return 0
    pause 0.1
  done
  node -e "$1" "$history" || fail "dunst history: $history"
}

case "$case_name" in
  notify_dunst)
    # dunst starts on demand through the bus (its service file); the Notify call is watched too.
    start_monitor "type='method_call',interface='org.freedesktop.Notifications',member='Notify'"
    body='const b = window.__ORVANE__;
const can = await b.invoke("can_use_macos_user_notifications");
const shown = await b.invoke("show_macos_notification", { title: "  Hi ", body: " b ", playSound: false });
const summary = await b.invoke("get_macos_notification_settings_summary");
return [can, shown, summary.available, summary.authorization_status].join(" ");'
    start_app app "$body"
    wait_for "$work/app.out" "[test-hook] result" 30 || fail "the test script did not answer"
    [[ "$(result_of app)" == "true true true authorized" ]] || fail "answers: $(result_of app)"
    dunstctl close-all
    wait_history '
const items = JSON.parse(process.argv[1]).data[0];
const ours = items.filter((i) => i.appname.data === "Orvane");
if (!ours.length) throw new Error("no notification of Orvane in the history");
const n = ours[0];
if (n.summary.data !== "Hi" || n.body.data !== "b") throw new Error(JSON.stringify(n));
'
    # The call carried the texts trimmed, sound suppressed and no sound name.
    wait_for "$work/monitor.out" 'string "suppress-sound"' 5 || fail "no suppress-sound hint"
    grep -A1 'string "suppress-sound"' "$work/monitor.out" | grep -q 'boolean true' || fail "suppress-sound not true"
    ! grep -q 'string "sound-name"' "$work/monitor.out" || fail "a sound name was sent"
    ;;

  notify_fallback)
    # The fallback program gets the texts as arguments: nothing in them is read as an option or a
    # command.
    body='const b = window.__ORVANE__;
return String(await b.invoke("show_macos_dev_notification", { title: "  --urgency=critical $(id) \"q\" ", body: "; echo b" }));'
    start_app app "$body"
    wait_for "$work/app.out" "[test-hook] result" 30 || fail "the test script did not answer"
    [[ "$(result_of app)" == "true" ]] || fail "answer: $(result_of app)"
    dunstctl close-all
    wait_history '
const items = JSON.parse(process.argv[1]).data[0];
const n = items.find((i) => i.appname.data === "Orvane");
if (!n) throw new Error("no notification of Orvane in the history");
if (n.summary.data !== "--urgency=critical $(id) \"q\"" || n.body.data !== "; echo b") throw new Error(JSON.stringify(n));
'
    ;;

  notify_none)
    # This bus has no service files: no notification server can start.
    body='const b = window.__ORVANE__;
const can = await b.invoke("can_use_macos_user_notifications");
const shown = await b.invoke("show_macos_notification", { title: "t", body: "b" });
const permission = await b.invoke("request_macos_notification_permission");
const summary = await b.invoke("get_macos_notification_settings_summary");
const keys = Object.keys(summary).sort().map((k) => k + "=" + summary[k]).join(",");
return [can, shown, permission, keys].join(" ");'
    start_app app "$body"
    wait_for "$work/app.out" "[test-hook] result" 40 || fail "the test script did not answer"
    expected="false false false alert_setting=unknown,alert_style=unknown,authorization_status=unbundled,available=false,"
    expected+="badge_setting=unknown,notification_center_setting=unknown,sound_setting=unknown"
    [[ "$(result_of app)" == "$expected" ]] || fail "answers: $(result_of app)"
    ;;

  tray_item)
    start_watcher
    body='const b = window.__ORVANE__;
await b.invoke("set_main_tray_unread_count", { count: 150 });
return "set";'
    start_app app "$body"
    wait_for "$work/app.out" "[test-hook] result set" 30 || fail "the test script did not answer"
    find_item
    wait_property Id "(<'main-tray'>,)"
    wait_property XAyatanaLabel "(<'99+'>,)"
    wait_property Title "(<'Orvane (150 条未读)'>,)"
    wait_property IconName "(<'orvane-tray'>,)"
    ;;

  tray_icon_hidden)
    start_watcher
    body='const b = window.__ORVANE__;
await b.invoke("set_main_tray_unread_count", { count: 7 });
await b.invoke("set_main_tray_icon_visible", { visible: false });
return "hidden";'
    start_app app "$body"
    wait_for "$work/app.out" "[test-hook] result hidden" 30 || fail "the test script did not answer"
    find_item
    wait_property IconName "(<'orvane-tray-blank'>,)"
    wait_property XAyatanaLabel "(<'7'>,)"
    wait_property Status "(<'Active'>,)"
    ;;

  tray_quit)
    start_watcher
    body='await window.__ORVANE__.invoke("set_main_window_close_behavior", { behavior: "hide" });
return "hide";'
    start_app app "$body"
    wait_for "$work/app.out" "[test-hook] result hide" 30 || fail "the test script did not answer"
    find_item
    menu=$(item_property Menu | grep -o "'[^']*'" | tr -d "'")
    [[ -n "$menu" ]] || fail "the item has no menu"
    layout=$(bus_call --dest "$item_service" --object-path "$menu" --method com.canonical.dbusmenu.GetLayout -- 0 -1 '[]')
    grep -qF "显示主窗口" <<<"$layout" || fail "no show entry: $layout"
    quit_id=$(node -e '
for (const m of process.argv[1].matchAll(/\((\d+), \{([^}]*)\}/g)) {
  if (m[2].includes("退出")) { console.log(m[1]); break; }
}
' "$layout")
    [[ -n "$quit_id" ]] || fail "no quit entry: $layout"
    bus_call --dest "$item_service" --object-path "$menu" --method com.canonical.dbusmenu.Event \
      "$quit_id" clicked '<int32 0>' 0 >/dev/null || fail "the click was not delivered"
    wait_exit "$app_pid" 20
    status=$?
    [[ $status -eq 0 ]] || fail "exit status $status"
    ;;

  launcher_badge)
    start_monitor "type='signal',interface='com.canonical.Unity.LauncherEntry'"
    body='const b = window.__ORVANE__;
const a = await b.invoke("set_macos_dock_badge", { count: 1234 });
return "badge=" + a;'
    start_app app "$body"
    wait_for "$work/app.out" "[test-hook] result badge=true" 30 || fail "answer: $(result_of app)"
    wait_for "$work/monitor.out" "int64 1234" 5 || fail "no LauncherEntry signal with 1234"
    grep -q 'string "application://com.zarn.orvane.desktop.desktop"' "$work/monitor.out" || fail "app uri"
    grep -A1 'string "count-visible"' "$work/monitor.out" | grep -q 'boolean true' || fail "count not visible"
    ;;

  media_capture)
    body='const s = await navigator.mediaDevices.getUserMedia({ audio: true });
const n = s.getAudioTracks().length;
s.getTracks().forEach((t) => t.stop());
const status = await window.__ORVANE__.invoke("get_macos_media_permission_status", { kind: " camera " });
return "tracks=" + n + " " + status.length;'
    start_app app "$body" ORVANE_TEST_MOCK_CAPTURE=1
    wait_for "$work/app.out" "[test-hook] " 40 || fail "the test script did not answer"
    [[ "$(result_of app)" == tracks=1* ]] || fail "getUserMedia: $(grep -F '[test-hook]' "$work/app.out")"
    ;;

  plugins_reach)
    # Every plug-in command the interface calls is granted to main and answered by a body: calls
    # made with bad arguments stop at the argument check, so no dialog opens and nothing changes.
    body='const b = window.__ORVANE__;
const calls = [
  ["plugin:dialog|message", {}], ["plugin:dialog|ask", {}], ["plugin:dialog|confirm", {}],
  ["plugin:dialog|open", { options: 1 }], ["plugin:dialog|save", { options: 1 }],
  ["plugin:fs|read_file", { path: "/etc/passwd" }], ["plugin:fs|write_file", { path: "/tmp/x", data: [1] }],
  ["plugin:fs|exists", { path: "/etc/passwd" }],
  ["plugin:notification|is_permission_granted", {}], ["plugin:notification|request_permission", {}],
  ["plugin:notification|notify", {}],
  ["plugin:opener|open_url", { url: "file:///etc/passwd" }], ["plugin:opener|reveal_item_in_dir", { path: "/etc/passwd" }],
  ["plugin:process|exit", { code: "x" }],
  ["plugin:log|log", { level: "info", message: "plugins reach" }],
  ["plugin:window|set_size", { label: "main", value: { width: 320, height: 530 } }],
  ["plugin:window|set_min_size", { label: "main", value: null }],
  ["plugin:window|set_position", { label: "main", value: { x: 10, y: 10 } }],
  ["plugin:window|center", { label: "main" }], ["plugin:window|show", { label: "main" }],
  ["plugin:window|set_focus", { label: "main" }], ["plugin:window|set_always_on_top", { label: "main", value: false }],
  ["plugin:window|start_dragging", { label: "main" }], ["plugin:window|toggle_maximize", { label: "nobody" }],
  ["plugin:window|is_visible", { label: "main" }], ["plugin:window|get_all_windows", {}],
  ["plugin:event|emit", { event: "bv:reach", payload: null }],
  ["plugin:event|emit_to", { target: "main", event: "bv:reach", payload: null }],
  ["plugin:path|resolve_directory", { directory: "appCache" }],
  ["plugin:app|name", {}], ["plugin:app|version", {}],
];
const out = [];
for (const [cmd, args] of calls) {
  const text = await b.invoke(cmd, args).then((v) => "ok " + JSON.stringify(v), (e) => "error " + e);
  if (/^error Command .* not found|not allowed/.test(text)) out.push(cmd + ": " + text);
}
const version = await b.invoke("plugin:app|version", {});
const outside = await b.invoke("plugin:fs|read_file", { path: "/etc/passwd" }).then(() => "read", (e) => e);
const url = await b.invoke("plugin:opener|open_url", { url: "file:///etc/passwd" }).then(() => "opened", (e) => e);
const other = await b.invoke("plugin:updater|check", {}).then(() => "ran", () => "refused");
return [out.length ? out.join("; ") : "all reached", version, outside, url, other].join(" | ");'
    start_app app "$body"
    wait_for "$work/app.out" "[test-hook] result" 30 || fail "the test script did not answer"
    expected="all reached | 1.4.3 | forbidden path: /etc/passwd | Not allowed to open url file:///etc/passwd | refused"
    [[ "$(result_of app)" == "$expected" ]] || fail "answers: $(result_of app)"
    ;;

  dialogs)
    # The open dialog's answer joins the window's file scope for that file only; the page's confirm
    # is a native dialog. xdotool answers both as a user would.
    mkdir -p "$work/docs"
    printf 'hello' >"$work/docs/doc.txt"
    printf 'other' >"$work/docs/other.txt"
    body='const b = window.__ORVANE__;
const before = await b.invoke("plugin:fs|read_file", { path: "'"$work/docs/doc.txt"'" }).then(() => "read", () => "refused");
const picked = await b.invoke("plugin:dialog|open", { options: { title: "pick a file" } });
const bytes = await b.invoke("plugin:fs|read_file", { path: picked });
const neighbour = await b.invoke("plugin:fs|read_file", { path: picked.replace(/doc[.]txt$/, "other.txt") })
  .then(() => "read", () => "refused");
const confirmed = await new Promise((resolve) => setTimeout(() => resolve(confirm("继续吗？")), 0));
return [before, picked, atob(bytes), neighbour, confirmed].join(" ");'
    start_app app "$body"
    wait_keychain app
    chooser=$(find_window '^pick a file$' 20)
    [[ -n "$chooser" ]] || fail "no open dialog"
    # Keys typed before the location field is drawn are lost on a busy machine: while the chooser is
    # still there, its field is filled again and the answer given again.
    for _ in 1 2 3; do
      sleep 0.5
      xdotool windowfocus --sync "$chooser" key --clearmodifiers ctrl+l
      sleep 0.5
      xdotool key --clearmodifiers ctrl+a
      xdotool type --delay 5 "$work/docs/doc.txt"
      sleep 0.3
      xdotool key --clearmodifiers Return
      for _ in $(seq 1 30); do
        chooser=$(xdotool search --onlyvisible --name '^pick a file$' 2>/dev/null | head -n 1)
        [[ -z "$chooser" ]] && break
        pause 0.1
      done
      [[ -z "$chooser" ]] && break
    done
    [[ -z "$chooser" ]] || fail "the open dialog did not take the typed file"
    question=""
    for _ in $(seq 1 200); do
      question=$(xdotool search --onlyvisible --name '^Orvane$' 2>/dev/null | sort -n | tail -n 1)
      count=$(xdotool search --onlyvisible --name '^Orvane$' 2>/dev/null | wc -l)
      [[ $count -ge 2 ]] && break
      question=""
      pause 0.1
    done
    [[ -n "$question" ]] || fail "no native confirm dialog"
    sleep 0.3
    xdotool windowfocus --sync "$question" key --clearmodifiers Return
    wait_for "$work/app.out" "[test-hook] result" 20 || fail "the test script did not answer"
    [[ "$(result_of app)" == "refused $work/docs/doc.txt hello refused true" ]] || fail "answers: $(result_of app)"
    ;;

  remote_media)
    # A remote page (an agreement window) is refused capture, even with capture devices present.
    serve_page '<!doctype html><title>remote</title><script>
        const report = (t) => fetch("/result?" + encodeURIComponent(t));
        if (!navigator.mediaDevices) report("no-media-devices");
        else navigator.mediaDevices.getUserMedia({ audio: true })
          .then(() => report("granted"), (e) => report("refused " + e.name));
      </script>'
    body="await window.__ORVANE__.invoke(\"plugin:webview|create_webview_window\", { label: \"modal-privacyAgreement\",
  options: { url: \"http://127.0.0.1:$port/agreement.html\", title: \"agreement\", width: 400, height: 300 } });
const s = await navigator.mediaDevices.getUserMedia({ audio: true });
s.getTracks().forEach((t) => t.stop());
return \"app page granted\";"
    start_app app "$body" ORVANE_TEST_MOCK_CAPTURE=1
    wait_for "$work/app.out" "[test-hook] result app page granted" 30 || fail "the app page was not granted capture"
    wait_for "$work/server.out" "result " 20 || fail "the remote page did not report"
    grep -qE "^result (refused|no-media-devices)" "$work/server.out" || fail "remote page: $(grep '^result' "$work/server.out")"
    ;;

  opener)
    # The system handler for web and mail links is a recording stand-in; open_url and the link
    # clicks that leave the web view reach it, nothing else does.
    install_recorder
    body='const b = window.__ORVANE__;
const opened = await b.invoke("plugin:opener|open_url", { url: "https://a.example/p?q=1" }).then(() => "opened", (e) => e);
const refused = await b.invoke("plugin:opener|open_url", { url: "file:///etc/passwd" }).then(() => "opened", () => "refused");
// One link at a time covers the page; the harness clicks it as a user would, once it is on the screen.
const drawn = () => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
const links = [["https://b.example/blank", "_blank"], ["https://d.example/ctrl", ""], ["file:///etc/hostname", "_blank"],
               ["mailto:c@example.com?subject=x", "_blank"]];
for (let i = 0; i < links.length; i++) {
  const a = document.createElement("a");
  a.href = links[i][0];
  if (links[i][1]) a.target = links[i][1];
  a.textContent = "link";
  a.style.cssText = "position:fixed;left:0;top:0;width:100vw;height:100vh;z-index:2147483647;background:#fff;display:block";
  document.body.appendChild(a);
  const clicked = new Promise((r) => a.addEventListener("click", r, { once: true }));
  await drawn();
  await b.invoke("plugin:log|log", { level: "info", message: "link-ready " + i });
  await clicked;
  // Following the link is part of the click and ends before the next task, so the link may go then.
  await new Promise((r) => setTimeout(r, 0));
  a.remove();
}
// The page is read only once the harness has seen the last link reach the system handler: a link that
// had navigated this page instead would have done so by then, and this script would never answer.
const done = document.createElement("button");
done.textContent = "done";
done.style.cssText = "position:fixed;left:0;top:0;width:100vw;height:100vh;z-index:2147483647;display:block";
document.body.appendChild(done);
const finished = new Promise((r) => done.addEventListener("click", r, { once: true }));
await drawn();
await b.invoke("plugin:log|log", { level: "info", message: "links-done" });
await finished;
return opened + " " + refused + " " + location.href;'
    start_app app "$body"
    wait_keychain app
    win=$(find_window '^Orvane$' 10)
    [[ -n "$win" ]] || fail "no main window"
    for i in 0 1 2 3; do
      wait_for "$work/app.out" "[webview] link-ready $i" 30 || fail "link $i not ready"
      xdotool mousemove --window "$win" 150 200
      if [[ $i -eq 1 ]]; then
        xdotool keydown ctrl click 1 keyup ctrl
      else
        xdotool click 1
      fi
    done
    for url in "https://a.example/p?q=1" "https://b.example/blank" "https://d.example/ctrl" "mailto:c@example.com?subject=x"; do
      wait_for "$work/opened.out" "$url" 10 || fail "not opened: $url"
    done
    wait_for "$work/app.out" "[webview] links-done" 10 || fail "the script did not finish the links"
    xdotool mousemove --window "$win" 150 200 click 1
    wait_for "$work/app.out" "[test-hook] result" 30 || fail "the test script did not answer"
    [[ "$(result_of app)" == "opened refused app://localhost/"* ]] || fail "answers: $(result_of app)"
    # The file link came before the mail link, whose handler has run: it would be in the record by now.
    [[ $(wc -l <"$work/opened.out") -eq 4 ]] || fail "opened: $(cat "$work/opened.out")"
    ;;

  plain_link)
    # A plain click on a web link in the main window (no target, no key held) leaves the app page in
    # place and hands the address to the system handler; so does a script sending the page away.
    install_recorder
    body='const b = window.__ORVANE__;
const a = document.createElement("a");
a.href = "https://e.example/plain";
a.textContent = "link";
a.style.cssText = "position:fixed;left:0;top:0;width:100vw;height:100vh;z-index:2147483647;background:#fff;display:block";
document.body.appendChild(a);
const clicked = new Promise((r) => a.addEventListener("click", r, { once: true }));
await b.invoke("plugin:log|log", { level: "info", message: "link-ready" });
await clicked;
await new Promise((r) => setTimeout(r, 1000));
a.remove();
return "after click " + location.href + " bridge=" + typeof window.__ORVANE__;'
    start_app app "$body"
    wait_keychain app
    win=$(find_window '^Orvane$' 10)
    [[ -n "$win" ]] || fail "no main window"
    wait_for "$work/app.out" "[webview] link-ready" 30 || fail "the link is not ready"
    sleep 0.2
    xdotool mousemove --window "$win" 150 200 click 1
    wait_for "$work/app.out" "[test-hook] result" 30 || fail "the page did not stay to answer"
    [[ "$(result_of app)" == "after click app://localhost/"*" bridge=object" ]] || fail "answer: $(result_of app)"
    wait_for "$work/opened.out" "https://e.example/plain" 5 || fail "the system handler did not get the address"
    ;;

  *)
    fail "unknown case"
    ;;
esac
echo "PASS [$case_name]"
