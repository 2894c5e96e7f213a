#!/usr/bin/env bash
# Two processes start together on a fresh keychain and must end with one shared key: each reads the
# values the other sealed. Runs a private D-Bus session with its own gnome-keyring-daemon, unlocked
# with a password on standard input, and fresh XDG directories.
set -uo pipefail
probe="$1"
for tool in dbus-run-session dbus-send gnome-keyring-daemon secret-tool; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed (make deps installs it)"; exit 1; }
done

work=$(mktemp -d /tmp/orvane-keychain-XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/data" "$work/config" "$work/cache" "$work/runtime" "$work/share"
chmod 700 "$work/runtime"

# XDG_DATA_DIRS names an empty folder, so the private bus finds no service files and starts nothing
# on demand: a call that came before our daemon owned the Secret Service name would otherwise start
# a second, locked keyring in its place, and ours would give up the name to it.
export probe work
timeout 60 env -u DISPLAY -u WAYLAND_DISPLAY -u DBUS_SESSION_BUS_ADDRESS \
  XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache" \
  XDG_RUNTIME_DIR="$work/runtime" XDG_DATA_DIRS="$work/share" HOME="$work" \
  dbus-run-session -- bash -c '
    set -u
    printf "test-password" | gnome-keyring-daemon --foreground --unlock --components=secrets >"$work/keyring.log" 2>&1 &
    keyring=$!
    trap "kill $keyring 2>/dev/null; wait $keyring 2>/dev/null" EXIT
    owns_name() {
      dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q "boolean true"
    }
    # Ready once the daemon owns the name and its default collection takes and gives back an item
    # (it is unlocked).
    ready() {
      owns_name && printf ready | secret-tool store --label=ready orvane-test ready >/dev/null 2>&1 &&
        [[ "$(secret-tool lookup orvane-test ready 2>/dev/null)" == ready ]]
    }
    until ready; do
      kill -0 $keyring 2>/dev/null || { echo "the keyring daemon ended before it answered"; exit 1; }
      sleep 0.05
    done
    app="$work/data/com.zarn.orvane.desktop"
    # Each probe waits for the other one'"'"'s values; one that fails leaves a stop file, so that the
    # other one stops waiting.
    stop="$work/stop"
    { "$probe" "$app" one two "$stop" || { touch "$stop"; exit 1; }; } & a=$!
    { "$probe" "$app" two one "$stop" || { touch "$stop"; exit 1; }; } & b=$!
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
