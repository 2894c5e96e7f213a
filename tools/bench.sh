#!/usr/bin/env bash
# `make bench`: every benchmark prints `BENCH <name> <value> <unit>` lines. The run passes through
# tools/bench-support/verify.ts, which fails it (naming each) on a benchmark that failed, a figure that is
# not a number and a targeted figure that never printed, and closes with each target beside its figure.
#  - host benchmark programs (*_bench executables in the build directory, built by the `benchmarks` target);
#  - the web interface's benchmarks (tools/bench-web.ts) and the chat record normalisation;
#  - the host against Chromium in app mode (tools/bench-host.mjs), under a private Xvfb and D-Bus;
#  - the CPU of views at rest in the host against the stand-in (tools/bench-view-idle.mjs), likewise.
set -uo pipefail
cd "$(dirname "$0")/.."
BUILD=${BUILD:-build}

if [[ -z "${ORVANE_BENCH_VERIFIED:-}" ]]; then
  ORVANE_BENCH_VERIFIED=1 "$0" "$@" 2>&1 | npx tsx tools/bench-support/verify.ts
  codes=("${PIPESTATUS[@]}")
  ((codes[0] == 0)) || exit "${codes[0]}"
  exit "${codes[1]}"
fi

# The benchmark programs are left out of the default build; build them (and what they link) here.
cmake --build "$BUILD" --target benchmarks -j "${JOBS:-$(nproc)}" || { echo "bench: the benchmark programs did not build" >&2; exit 1; }

while IFS= read -r program; do
  echo "bench: $program"
  "$program" || echo "bench: $program failed" >&2
done < <(find "$BUILD" -type f -executable -name '*_bench' | sort)

# The interface's benchmarks, each a TypeScript program run by tsx; a missing or failing one is reported
# and the others still run.
for script in \
  tools/bench-web.ts tools/bench-home.ts tools/bench-wallet.ts tools/bench-settings.ts tools/bench-chat.ts \
  tools/bench-composer.ts tools/bench-market.ts tools/bench-im-media.ts ui/im/bench/normalizeBench.ts ui/im/bench/opsBench.ts \
  ui/contacts/bench/relationsBench.ts \
  ui/contacts/bench/groupsBench.ts \
  ui/app/frame/attention/attentionBench.ts tools/bench-attention.ts \
  tools/bench-emoji.ts tools/bench-desk.ts tools/bench-orders.ts tools/bench-order-ways.ts tools/bench-hevc-probe.ts \
  tools/bench-community.ts tools/bench-workbench.ts tools/bench-me.ts; do
  [[ -f "$script" ]] || continue
  echo "bench: $script"
  npx tsx --import ./tools/bench-support/bundlerAssets.mjs "$script" || echo "bench: $script failed" >&2
done

# Runs one host benchmark program under a private D-Bus session and Xvfb display of its own.
with_display() {
  dbus-run-session -- bash -c '
    work=$(mktemp -d)
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
    xvfb=$!
    for _ in $(seq 1 100); do [[ -s "$work/display" ]] && break; sleep 0.05; done
    export DISPLAY=":$(tr -dc 0-9 <"$work/display")" NO_AT_BRIDGE=1
    "$@"
    rc=$?
    kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null
    rm -rf "$work"
    exit $rc
  ' bench "$@"
}

if [[ -x "$BUILD/orvane" ]]; then
  echo "bench: host against Chromium"
  with_display node tools/bench-host.mjs --app "$BUILD/orvane" --dist dist || echo "bench: host benchmark failed" >&2
fi

if [[ -x "$BUILD/orvane" && -f "$BUILD/runtime-config.payload" ]]; then
  echo "bench: views at rest"
  with_display node tools/bench-view-idle.mjs --app "$BUILD/orvane" --payload "$BUILD/runtime-config.payload" ||
    echo "bench: view idle benchmark failed" >&2
fi

if [[ -x "$BUILD/orvane" ]]; then
  echo "bench: saving a large download"
  with_display node tools/bench-download.mjs --app "$BUILD/orvane" || echo "bench: download benchmark failed" >&2
fi
