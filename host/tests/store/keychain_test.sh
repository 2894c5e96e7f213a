#!/usr/bin/env bash
# Two processes start together on a fresh keychain and must end with one shared key: each reads the
# values the other sealed. Runs a private D-Bus session with its own gnome-keyring-daemon, unlocked
# with a password on standard input, and fresh XDG directories.
set -uo pipefail
probe="$1"
for tool in dbus-run-session gnome-keyring-daemon secret-tool; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed (make deps installs it)"; exit 1; }
done

work=$(mktemp -d /tmp/orvane-keychain-XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/data" "$work/config" "$work/cache" "$work/runtime"
chmod 700 "$work/runtime"

export probe work
timeout 60 env -u DISPLAY -u WAYLAND_DISPLAY -u DBUS_SESSION_BUS_ADDRESS \
  XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache" \
  XDG_RUNTIME_DIR="$work/runtime" HOME="$work" \
  dbus-run-session -- bash -c '
    set -u
    printf "test-password" | gnome-keyring-daemon --foreground --unlock --components=secrets >"$work/keyring.log" 2>&1 &
    keyring=$!
    trap "kill $keyring 2>/dev/null; wait $keyring 2>/dev/null" EXIT
    # Wait until the Secret Service answers on this bus.
    for _ in $(seq 1 100); do
      secret-tool search --all orvane-test ready >/dev/null 2>&1 && break
      sleep 0.1
    done
    app="$work/data/com.zarn.orvane.desktop"
    "$probe" "$app" one two & a=$!
    "$probe" "$app" two one & b=$!
    rc=0
    wait $a || rc=1
    wait $b || rc=1
    if [[ -e "$app/sealing.key" ]]; then echo "a key file was written although the keychain answered"; rc=1; fi
    items=$(secret-tool search --all purpose local-store-sealing-key 2>/dev/null | grep -c "^\[/")
    if [[ "$items" != 1 ]]; then echo "the keychain holds $items key items, expected 1"; rc=1; fi
    exit $rc
  '
rc=$?
if [[ $rc != 0 ]]; then echo "--- keyring log"; cat "$work/keyring.log" 2>/dev/null; fi
exit $rc
