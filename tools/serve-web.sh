#!/usr/bin/env bash
# Builds the browser version of the interface pointed at the stand-in and serves it on 127.0.0.1:WEB_PORT.
# Start the stand-in beside it with `make standin`. Run through `make serve-web`, which makes the payload.
set -euo pipefail
cd "$(dirname "$0")/.."

WEB_PORT="${WEB_PORT:-5173}"
STANDIN_PORT="${STANDIN_PORT:-18080}"
RUNTIME_PAYLOAD="${RUNTIME_PAYLOAD:-$PWD/build/runtime-config.payload}"
OUT_DIR="$PWD/build/serve-web"

if [[ ! -f "$RUNTIME_PAYLOAD" ]]; then
  echo "serve-web: $RUNTIME_PAYLOAD is missing; run it through 'make serve-web'" >&2
  exit 1
fi

ORVANE_RUNTIME_PAYLOAD_FILE="$RUNTIME_PAYLOAD" node node_modules/vite/bin/vite.js build --outDir "$OUT_DIR" --emptyOutDir --logLevel warn
echo "serve-web: http://127.0.0.1:$WEB_PORT (stand-in expected on http://127.0.0.1:$STANDIN_PORT: make standin)"
exec node node_modules/vite/bin/vite.js preview --host 127.0.0.1 --port "$WEB_PORT" --strictPort --outDir "$OUT_DIR"
