#!/usr/bin/env bash
# `make bench`: every benchmark prints `BENCH <name> <value> <unit>` lines; nothing here asserts.
#  - host benchmark programs built beside the tests (*_bench executables in the build directory);
#  - the web interface's benchmarks (tools/bench-web.ts, tools/bench-market.ts) and the chat record
#    normalisation;
#  - the host against Chromium in app mode (tools/bench-host.mjs), under a private Xvfb and D-Bus;
#  - the CPU of views at rest in the host against the stand-in (tools/bench-view-idle.mjs), likewise.
set -uo pipefail
cd "$(dirname "$0")/.."
BUILD=${BUILD:-build}

while IFS= read -r program; do
  echo "bench: $program"
  "$program" || echo "bench: $program failed" >&2
done < <(find "$BUILD" -type f -executable -name '*_bench' | sort)

if [[ -f tools/bench-web.ts ]]; then
  echo "bench: tools/bench-web.ts"
  npx tsx tools/bench-web.ts || echo "bench: tools/bench-web.ts failed" >&2
fi

if [[ -f tools/bench-home.ts ]]; then
  echo "bench: tools/bench-home.ts"
  npx tsx tools/bench-home.ts || echo "bench: home benchmark failed" >&2
fi

if [[ -f tools/bench-market.ts ]]; then
  echo "bench: tools/bench-market.ts"
  npx tsx tools/bench-market.ts || echo "bench: market benchmark failed" >&2
fi

if [[ -f tools/bench-chat.ts ]]; then
  echo "bench: tools/bench-chat.ts"
  npx tsx tools/bench-chat.ts || echo "bench: chat benchmark failed" >&2
fi

if [[ -f ui/im/bench/normalizeBench.ts ]]; then
  echo "bench: ui/im/bench/normalizeBench.ts"
  npx tsx ui/im/bench/normalizeBench.ts || echo "bench: chat record benchmark failed" >&2
fi

if [[ -f ui/im/bench/opsBench.ts ]]; then
  echo "bench: ui/im/bench/opsBench.ts"
  npx tsx ui/im/bench/opsBench.ts || echo "bench: chat operations benchmark failed" >&2
fi

if [[ -f tools/bench-im-media.ts ]]; then
  echo "bench: tools/bench-im-media.ts"
  npx tsx tools/bench-im-media.ts || echo "bench: chat media benchmark failed" >&2
fi

if [[ -x "$BUILD/orvane" ]]; then
  echo "bench: host against Chromium"
  dbus-run-session -- bash -c '
    work=$(mktemp -d)
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
    xvfb=$!
    for _ in $(seq 1 100); do [[ -s "$work/display" ]] && break; sleep 0.05; done
    export DISPLAY=":$(tr -dc 0-9 <"$work/display")" NO_AT_BRIDGE=1
    node tools/bench-host.mjs --app "$1" --dist dist
    rc=$?
    kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null
    rm -rf "$work"
    exit $rc
  ' bench "$BUILD/orvane" || echo "bench: host benchmark failed" >&2
fi

if [[ -x "$BUILD/orvane" && -f "$BUILD/runtime-config.payload" ]]; then
  echo "bench: views at rest"
  dbus-run-session -- bash -c '
    work=$(mktemp -d)
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
    xvfb=$!
    for _ in $(seq 1 100); do [[ -s "$work/display" ]] && break; sleep 0.05; done
    export DISPLAY=":$(tr -dc 0-9 <"$work/display")" NO_AT_BRIDGE=1
    node tools/bench-view-idle.mjs --app "$1" --payload "$2"
    rc=$?
    kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null
    rm -rf "$work"
    exit $rc
  ' bench "$BUILD/orvane" "$BUILD/runtime-config.payload" || echo "bench: view idle benchmark failed" >&2
fi
