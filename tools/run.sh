#!/usr/bin/env bash
# `make run`: the stand-in platform on loopback (when present), then the app against it. Without a
# display the app runs under xvfb-run. The stand-in is stopped when the app ends, however it ends.
set -uo pipefail
cd "$(dirname "$0")/.."

BUILD=${BUILD:-build}
STANDIN_PORT=${STANDIN_PORT:-18080}
app="$BUILD/orvane"
[[ -x "$app" ]] || { echo "run: $app is missing; run make build first" >&2; exit 1; }

if [[ "${DEVELOPMENT_BUILD:-ON}" == "ON" ]]; then
  echo "run: this is a development build for the local stand-in: it may fetch from loopback addresses and"
  echo "run: carries test hooks. Do not hand it to users; build for a real platform with RUNTIME_CONFIG=<file>."
fi

standin_pid=""
stop_standin() {
  [[ -n "$standin_pid" ]] || return 0
  # npx starts node below it: end the whole group we started, by its own id.
  kill -TERM -- "-$standin_pid" 2>/dev/null || kill -TERM "$standin_pid" 2>/dev/null || true
  wait "$standin_pid" 2>/dev/null || true
}
trap stop_standin EXIT
trap 'exit 130' INT TERM

if [[ -f standin/server.ts ]]; then
  mkdir -p "$BUILD"
  log="$BUILD/standin.log"
  echo "run: starting the stand-in platform on 127.0.0.1:$STANDIN_PORT (log: $log)"
  set -m
  STANDIN_PORT=$STANDIN_PORT npx tsx standin/server.ts >"$log" 2>&1 &
  standin_pid=$!
  set +m
  ready=""
  for _ in $(seq 1 150); do
    if grep -q "listening on" "$log" 2>/dev/null; then ready=1; break; fi
    kill -0 "$standin_pid" 2>/dev/null || break
    sleep 0.1
  done
  if [[ -z "$ready" ]]; then
    echo "run: the stand-in did not start:" >&2
    tail -n 20 "$log" >&2
    exit 1
  fi
  if [[ -f standin/README.md ]]; then
    # The demo accounts, straight from the stand-in's own notes.
    awk '/^## Demo accounts/{show=1; next} /^## /{show=0} show' standin/README.md | sed '/^$/d'
  fi
fi

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "run: no display; running under xvfb-run"
  xvfb-run -a -s "-screen 0 1280x1024x24" "$app" "$@"
else
  "$app" "$@"
fi
