#!/usr/bin/env bash
# Native run of the real binary with the store: a value the page writes survives a restart, and the
# saved home size is pre-applied only for a session that signs in by itself. Runs each start under
# its own Xvfb inside a private D-Bus session, with fresh XDG directories and short time-outs, and
# ends every process it started. Usage: native_store_test.sh <orvane> <store_seed>
set -uo pipefail
app="$1"
seed="$2"
for tool in dbus-run-session Xvfb; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed (make deps installs it)"; exit 1; }
done

work=$(mktemp -d /tmp/orvane-native-store-XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/runtime" && chmod 700 "$work/runtime"
export XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache" XDG_CONFIG_HOME="$work/config"
export XDG_RUNTIME_DIR="$work/runtime" HOME="$work" WEBKIT_DISABLE_COMPOSITING_MODE=1
unset DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS
data="$XDG_DATA_HOME/com.zarn.orvane.desktop"
failures=0

# Starts the app with a page script; prints the script's result line.
run_app() {
  local script="$1" out="$work/run-$RANDOM.out"
  ORVANE_TEST_SCRIPT="$script" timeout 45 dbus-run-session -- bash -c '
    Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp 3>"$0.display" 2>/dev/null &
    xvfb=$!
    for _ in $(seq 1 100); do [[ -s "$0.display" ]] && break; sleep 0.05; done
    export DISPLAY=":$(cat "$0.display")"
    timeout 30 "$1"
    rc=$?
    kill $xvfb 2>/dev/null; wait $xvfb 2>/dev/null
    exit $rc
  ' "$out" "$app" >"$out" 2>&1
  grep -o '\[test-hook\] \(result\|error\) .*' "$out" | head -1
}

expect() {
  local name="$1" got="$2" want="$3"
  if [[ "$got" == *"$want"* ]]; then
    echo "ok: $name"
  else
    echo "FAILED: $name: got '$got', want '$want'"
    failures=$((failures + 1))
  fi
}

exit_soon="setTimeout(() => window.__ORVANE__.invoke('apply_main_window_close_behavior', {behavior: 'exit'}), 300);"

cat >"$work/write.js" <<JS
await window.__ORVANE__.invoke('set_auth_storage_value', {key: ' native_probe ', value: 'survives ✓'});
$exit_soon
return 'written';
JS
cat >"$work/read.js" <<JS
const list = await window.__ORVANE__.invoke('list_auth_storage_entries', {});
$exit_soon
return JSON.stringify(list.filter(e => e.key === 'native_probe'));
JS
cat >"$work/size.js" <<JS
const size = await window.__ORVANE__.invoke('plugin:window|inner_size', {label: 'main'});
const resizable = await window.__ORVANE__.invoke('plugin:window|is_resizable', {label: 'main'});
$exit_soon
return JSON.stringify({w: size.width, h: size.height, resizable});
JS

expect "the page writes a value" "$(run_app "$work/write.js")" "result written"
expect "the value survives a restart" "$(run_app "$work/read.js")" 'result [{"key":"native_probe","value":"survives ✓"}]'

seed_session() {
  for kv in "access_token=at" "refresh_token=rt" "user_sig=sig" "im_user_id=im" "last_grant_type=$1" \
            "auto_login_enabled=1" "auto_login_user_id=u1" "active_user_id=u1" \
            'ui_main_window_size_={"width":1200.4,"height":800.5}'; do
    "$seed" "$data" set "${kv%%=*}" "${kv#*=}" >/dev/null 2>&1 || { echo "seeding failed"; exit 1; }
  done
}
seed_session frontendPassword
expect "a session that signs in by itself gets the saved size" "$(run_app "$work/size.js")" '{"w":1200,"h":801,"resizable":true}'
seed_session frontendScanLogin
expect "a session that will not sign in by itself keeps the sign-in size" "$(run_app "$work/size.js")" '{"w":320,"h":530,"resizable":false}'

exit $((failures > 0))
